/*
 * Puts the pointing hand and one speech text in place for a given tutorial step. ShowHelpObject
 * checks the step against both arrays before it changes anything. HideHelpObject switches off the
 * hand alone, so the current speech text stays visible.
 */
#include "ui/TutorialScript.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TutorialScript);

void TutorialScript::Describe(engine::TypeBuilder<TutorialScript>& type) {
  type.Name("TutorialScript");
  type.Field<&TutorialScript::HelpHandObject>("HelpHandObject");
  type.Field<&TutorialScript::HelpPositionsArray>("HelpPositionsArray");
  type.Field<&TutorialScript::SpeechTextArray>("SpeechTextArray");
  type.Method<&TutorialScript::HideHelpObject>("HideHelpObject");
  type.Statics([] { Instance = nullptr; });
}

void TutorialScript::ShowHelpObject(int posNum) {
  const auto step = static_cast<std::size_t>(posNum - 1);
  // Step 3 uses index 2 in both arrays, so with five poses and four texts step 5 is refused. For
  // posNum 0 the cast wraps to a huge index, which never gets used.
  if (posNum < 1 || step >= HelpPositionsArray.size() || step >= SpeechTextArray.size()) {
    engine::log::Error(fmt::format("tutorial: no step {}", posNum));
    return;
  }
  engine::SceneObject* hand = HelpHandObject.Get();
  if (hand != nullptr) {
    hand->SetActive(true);
    // With no pose set for the step, the hand still shows, wherever it last was.
    if (const engine::SceneObject* pose = HelpPositionsArray[step].Get()) {
      hand->SetPosition(pose->Position());
      hand->SetEulerAngles(pose->EulerAngles());
    }
  }
  for (const auto& text : SpeechTextArray)
    if (engine::SceneObject* t = text.Get()) t->SetActive(false);
  if (engine::SceneObject* text = SpeechTextArray[step].Get()) text->SetActive(true);
}

void TutorialScript::HideHelpObject() {
  if (engine::SceneObject* hand = HelpHandObject.Get()) hand->SetActive(false);
}

} // namespace game
