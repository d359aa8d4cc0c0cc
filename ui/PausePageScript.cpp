/*
 * Shows and flips the sound and haptics settings held in GameManager, and closes the pause or
 * restarts the level. Activation loads the settings and then lets AdjustBtns bring the marks and
 * the listener volume in line with them. Each switch changes the value in GameManager, saves it
 * and runs AdjustBtns again. The page keeps no copy of its own, so GameManager is the one place to
 * change a setting.
 */
#include "ui/PausePageScript.h"

#include "engine/audio/Listener.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/GameManager.h"
#include "game/HapticFeedback.h"
#include "game/SaveData.h"
#include "ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PausePageScript);

namespace {
// An unset handle or an image without children is passed over, since Child(0) needs a first child
// to exist.
void ShowOffMark(const engine::Handle<engine::SceneObject>& image, bool off) {
  engine::SceneObject* switchImage = image.Get();
  if (switchImage != nullptr && switchImage->ChildCount() > 0) switchImage->Child(0).SetActive(off);
}
} // namespace

void PausePageScript::Describe(engine::TypeBuilder<PausePageScript>& type) {
  type.Name("PausePageScript");
  type.Field<&PausePageScript::SoundImage>("SoundImage");
  type.Field<&PausePageScript::HapticsImage>("HapticsImage");
  type.Method<&PausePageScript::AdjustBtns>("AdjustBtns");
  type.Method<&PausePageScript::HidePausePage>("HidePausePage");
  type.Method<&PausePageScript::SoundBtnClick>("SoundBtnClick");
  type.Method<&PausePageScript::HapticsBtnClick>("HapticsBtnClick");
  type.Method<&PausePageScript::ResetBtnClick>("ResetBtnClick");
}

void PausePageScript::OnActivate() {
  if (GameManager* manager = GameManager::Instance.Get()) manager->LoadData();
  AdjustBtns();
}

void PausePageScript::AdjustBtns() {
  const GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return;
  // Only 1 counts as on; any other value shows the mark. The volume below takes the number itself,
  // so 0 silences the listener and 1 restores it.
  ShowOffMark(SoundImage, manager->Sound != 1);
  ShowOffMark(HapticsImage, manager->Haptics != 1);
  engine::audio::SetListenerVolume(static_cast<float>(manager->Sound));
}

void PausePageScript::HidePausePage() {
  if (UIManager* pages = UIManager::Instance.Get()) pages->HidePausePage();
  RequestHaptic(engine::HapticKind::Selection);
}

void PausePageScript::SoundBtnClick() {
  GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return;
  // Comparing with 1 keeps the result to 0 or 1: 1 becomes 0, and anything else becomes 1. The
  // flip comes before the save so that the new value is the one stored.
  manager->Sound = manager->Sound == 1 ? 0 : 1;
  engine::audio::SetListenerVolume(static_cast<float>(manager->Sound));
  SaveData::SaveGameData(*manager);
  AdjustBtns();
  RequestHaptic(engine::HapticKind::Selection);
}

void PausePageScript::HapticsBtnClick() {
  GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return;
  manager->Haptics = manager->Haptics == 1 ? 0 : 1;
  SaveData::SaveGameData(*manager);
  AdjustBtns();
  RequestHaptic(engine::HapticKind::Selection);
}

void PausePageScript::ResetBtnClick() {
  // ShowPausePage stopped the clock. It is started again before the reload, as a time scale of 0
  // would carry over and freeze the restarted level.
  GetWorld().GetClock().SetTimeScale(1.0F);
  GetWorld().ReloadScene();
  RequestHaptic(engine::HapticKind::Selection);
}

} // namespace game
