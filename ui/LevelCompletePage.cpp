/*
 * Carries out what a level's result sets off when its page becomes active, and reloads the scene
 * from the page's button. On the complete page the order matters: the level text is set at
 * creation, before OnActivate calls IncreaseLevel. The cash count-up is a value tween that calls
 * back into changeMotionBlur by its registered name. Both pages share the two helpers for sound
 * and reporting, which do nothing when the singletons they need are absent.
 */
#include "ui/LevelCompletePage.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tweener.h"
#include "game/AnalyticsHandler.h"
#include "game/GameManager.h"
#include "game/HapticFeedback.h"
#include "game/LevelController.h"
#include "game/SoundManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelCompletePage);
ENGINE_REGISTER_COMPONENT(LevelFailPage);

namespace {

// The source is passed as a member pointer, so it is read from the SoundManager only once that is
// known to exist.
void StopMusicAndPlay(engine::Handle<engine::AudioSource> SoundManager::*result) {
  if (SoundManager* sounds = SoundManager::Instance.Get()) {
    sounds->PlayArea_Stop();
    SoundManager::Play(sounds->*result);
  }
}

// The level count is appended straight to the event text: with TotalLevelsPlayed at 7,
// "LevelFailed:level:" is logged as "LevelFailed:level:7".
void Report(const std::string& event) {
  const GameManager* manager = GameManager::Instance.Get();
  AnalyticsHandler* relay = AnalyticsHandler::Instance.Get();
  if (manager != nullptr && relay != nullptr) relay->LogEvent(event + std::to_string(manager->TotalLevelsPlayed));
}

} // namespace

void LevelCompletePage::Describe(engine::TypeBuilder<LevelCompletePage>& type) {
  type.Name("LevelCompletePage");
  type.Field<&LevelCompletePage::LevelNumber>("LevelNumber");
  type.Field<&LevelCompletePage::GainedCash>("GainedCash");
  // The tween's onStep finds the method by this string, so the two must stay equal.
  type.Method<&LevelCompletePage::changeMotionBlur>("changeMotionBlur");
  type.Method<&LevelCompletePage::NextLevel>("NextLevel");
}

void LevelCompletePage::OnCreate() {
  const GameManager* manager = GameManager::Instance.Get();
  if (manager != nullptr && LevelNumber) LevelNumber->SetText("Level " + std::to_string(manager->TotalLevelsPlayed));
}

void LevelCompletePage::OnActivate() {
  if (GameManager* manager = GameManager::Instance.Get()) manager->IncreaseLevel();
  // ShowLevelCompletePage cleared this already, but HidePausePage sets it true again if a pause
  // was opened and closed while this page was pending.
  GameManager::GameRunning = false;
  RequestHaptic(engine::HapticKind::Success);
  StopMusicAndPlay(&SoundManager::LevelComplete);
  const LevelController* level = LevelController::Instance.Get();
  // Linear easing makes the count climb evenly: with 200 earned, the text shows about 100 halfway
  // through the 1.5 seconds. With no level controller both ends are 0.
  Tweens().Start({.kind = engine::TweenKind::Value,
                  .target = Object(),
                  .from = 0.0F,
                  .to = level != nullptr ? static_cast<float>(level->TotalCashEarned) : 0.0F,
                  .duration = 1.5F,
                  .delay = 1.2F,
                  .ease = engine::Ease::Linear,
                  .onStep = "changeMotionBlur"});
  Report("LevelComplete:level:");
}

void LevelCompletePage::changeMotionBlur(float newValue) {
  // The cast drops the fraction, so 99.9 shows as 99 and the number does not run ahead of the
  // tween.
  if (GainedCash) GainedCash->SetText(std::to_string(static_cast<int>(newValue)));
}

// The step forward was made by IncreaseLevel on activation. SameLevel reloads in the same way, but
// the fail page never calls IncreaseLevel.
void LevelCompletePage::NextLevel() {
  GetWorld().ReloadScene();
  RequestHaptic(engine::HapticKind::Selection);
}

void LevelFailPage::Describe(engine::TypeBuilder<LevelFailPage>& type) {
  type.Name("LevelFailPage");
  type.Method<&LevelFailPage::SameLevel>("SameLevel");
}

void LevelFailPage::OnActivate() {
  RequestHaptic(engine::HapticKind::Failure);
  StopMusicAndPlay(&SoundManager::LevelFail);
  Report("LevelFailed:level:");
}

void LevelFailPage::SameLevel() {
  GetWorld().ReloadScene();
  RequestHaptic(engine::HapticKind::Selection);
}

} // namespace game
