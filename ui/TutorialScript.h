#pragma once
// TutorialScript: the pointing hand and speech texts of the tutorial level. A
// level is a tutorial level exactly when Instance names a live object; callers
// test that before calling.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class TutorialScript : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<TutorialScript>& type);
  static inline engine::Handle<TutorialScript> Instance;

  engine::Handle<engine::SceneObject> HelpHandObject;
  std::vector<engine::Handle<engine::SceneObject>> HelpPositionsArray; // pose of step n: entry n - 1
  std::vector<engine::Handle<engine::SceneObject>> SpeechTextArray;    // text of step n: entry n - 1

  void OnCreate() override { Instance = this; }

  // Shows the hand at step `posNum` (1 to 5) with that step's speech text only.
  void ShowHelpObject(int posNum);
  void HideHelpObject();
};

} // namespace game
