/*
 * Runs one level from its start values to its verdict. Creation stops play and the timer, the
 * start step clears the outcomes and counts, and from then on the frame step counts the time down
 * while the arrival sequence brings customers in. A verdict comes by three routes: the timer
 * reaching zero loses outright, while checkLevelStatus and the overdue check compare the cash
 * earned with the target. The flags are shared through GameManager, and here they are only ever
 * cleared.
 */
#include "game/LevelController.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"
#include "engine/ui/UIText.h"
#include "game/AnalyticsHandler.h"
#include "game/GameManager.h"
#include "shop/CustomerScript.h"
#include "ui/IngameDetails.h"
#include "ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelController);

void LevelController::Describe(engine::TypeBuilder<LevelController>& type) {
  type.Name("LevelController");
  type.Field<&LevelController::LevelTimer>("LevelTimer");
  type.Field<&LevelController::TotalCustomersInLevel>("TotalCustomersInLevel");
  type.Field<&LevelController::TargetCash>("TargetCash");
  type.Field<&LevelController::TotalCashEarned>("TotalCashEarned");
  // ContentRules refers to this field by the text "LevelController.CharacterPositions", so a
  // rename has to be made in both places.
  type.Field<&LevelController::CharacterPositions>("CharacterPositions");
  type.Field<&LevelController::CustomerCharacters>("CustomerCharacters");
  type.Field<&LevelController::NumberOfCustomersOnScreen>("NumberOfCustomersOnScreen");
  type.Field<&LevelController::saveHereHelpImage>("saveHereHelpImage");
  type.Method<&LevelController::checkLevelStatus>("checkLevelStatus");
  type.Statics([] { Instance = nullptr; });
}

void LevelController::OnCreate() {
  Instance = this;
  GameManager::GameRunning = false;
  GameManager::RunTimer = false;
}

void LevelController::OnStart() {
  GameManager::LevelCompletedBool = false;
  GameManager::LevelFailedBool = false;
  GameManager* manager = GameManager::Instance.Get();
  if (manager != nullptr) {
    manager->SatsfiedPlayersCount = 0;
    manager->AngryPlayersCount = 0;
  }
  TotalCashEarned = 0;
  // Taken before the first countdown, because OnFrame lowers LevelTimer itself and the overdue
  // check still needs the full limit.
  timeLimit_ = LevelTimer;
  playedSeconds_ = 0.0F;
  engine::log::Info(fmt::format("level: {} starts: {} s, {} customers, cash target {}", Object().Name(), LevelTimer,
                                TotalCustomersInLevel, TargetCash));
  if (manager != nullptr)
    if (AnalyticsHandler* relay = AnalyticsHandler::Instance.Get())
      relay->LogEvent("Ingame:level:" + std::to_string(manager->TotalLevelsPlayed));
}

namespace {

// "{:02}:{:02}" of two counts that are never negative, as fmt would write it, at a
// fraction of its cost: the HUD's timer reads it every frame.
std::string_view TimerText(char (&out)[32], int minutes, int seconds) {
  // Two ints of at most ten digits and a colon fit the 32 characters. No terminator is written, so
  // the returned view carries the length, and it is valid only as long as the caller's buffer.
  char* at = out;
  for (const int value : {minutes, seconds}) {
    if (at != out) *at++ = ':';
    if (value < 10) *at++ = '0';
    at = std::to_chars(at, out + sizeof out, value).ptr;
  }
  return {out, static_cast<std::size_t>(at - out)};
}

} // namespace

void LevelController::OnFrame() {
  const IngameDetails* hud = IngameDetails::Instance.Get();
  if (!GameManager::GameRunning || hud == nullptr || !hud->TimerText) return;
  // Added before the timer is looked at, so that seconds with the timer stopped count too; the
  // overdue check relies on them.
  playedSeconds_ += Time().DeltaTime();
  if (!GameManager::RunTimer) {
    DecideIfOverdue();
    return;
  }
  LevelTimer -= Time().DeltaTime();
  // The last step usually lands below zero, and TimerText must not be given a negative count.
  const float shown = LevelTimer > 0.0F ? LevelTimer : 0.0F;
  // Both parts round down: 75.4 s left gives 1 and 15, shown as "01:15", and the last second of
  // play reads "00:00".
  const auto minutes = static_cast<int>(std::floor(shown / 60.0F));
  const auto seconds = static_cast<int>(std::floor(std::fmod(shown, 60.0F)));
  // The text changes once a second: made in a buffer of the frame's own, and given
  // to the HUD only when it reads otherwise.
  char text[32];
  const std::string_view now = TimerText(text, minutes, seconds);
  if (hud->TimerText->GetText() != now) hud->TimerText->SetText(std::string(now));
  // Running out of time loses whatever cash was earned. The flag stops further requests for the
  // page once the level counts as lost.
  if (LevelTimer <= 0.0F && !GameManager::LevelFailedBool)
    if (UIManager* pages = UIManager::Instance.Get()) pages->ShowLevelFailPage();
}

void LevelController::DecideIfOverdue() {
  // With a limit of 60 s this passes only after more than 68 s of play, and only while the level
  // has no verdict yet.
  if (playedSeconds_ <= timeLimit_ + kOverdueSeconds || GameManager::LevelCompletedBool || GameManager::LevelFailedBool)
    return;
  const GameManager* manager = GameManager::Instance.Get();
  UIManager* pages = UIManager::Instance.Get();
  if (manager == nullptr || pages == nullptr ||
      manager->SatsfiedPlayersCount + manager->AngryPlayersCount < TotalCustomersInLevel)
    return;
  engine::log::Error(fmt::format("level: {} is {:.1f} s past its time limit of {} s and a served customer has not "
                                 "paid; decided on the cash earned, {} of {}",
                                 Object().Name(), playedSeconds_ - timeLimit_, timeLimit_, TotalCashEarned,
                                 TargetCash));
  DecideOnCash(*pages);
}

// Reaching the target exactly wins: with a target of 500, 500 completes the level and 499 fails
// it.
void LevelController::DecideOnCash(UIManager& pages) const {
  if (TotalCashEarned < TargetCash)
    pages.ShowLevelFailPage();
  else
    pages.ShowLevelCompletePage();
}

engine::Sequence LevelController::CreateCustomerCharacter() {
  // The first run is hosted by the game manager: this controller may be gone by
  // the time a wait ends.
  const engine::Handle<LevelController> self = this;
  // The two waits add up to 19 s, so customers come at about 1 s, 20 s and 39 s. Once all are in,
  // the cycle goes on without bringing anyone.
  co_await engine::WaitSeconds(1.0F);
  // Members may be touched only after this test, since the controller can be destroyed during the
  // wait; the handle lives in the sequence, not in the controller.
  if (!self) co_return;
  if (NumberOfCustomersOnScreen < TotalCustomersInLevel) BringNextCustomer();
  co_await engine::WaitSeconds(18.0F);
  if (!self) co_return;
  StartSequence(CreateCustomerCharacter());
}

void LevelController::BringNextCustomer() {
  // The count of customers brought so far is also the index of the next one in CustomerCharacters.
  const auto index = static_cast<std::size_t>(NumberOfCustomersOnScreen);
  engine::SceneObject* customer = index < CustomerCharacters.size() ? CustomerCharacters[index].Get() : nullptr;
  if (customer == nullptr)
    engine::log::Error(
        fmt::format("level: customer {} of {} is missing from CustomerCharacters", index + 1, TotalCustomersInLevel));
  if (customer != nullptr) {
    engine::log::Info(fmt::format("level: customer {} of {} comes in", index + 1, TotalCustomersInLevel));
    customer->SetActive(true);
    if (const GameManager* manager = GameManager::Instance.Get())
      if (const engine::SceneObject* entrance = manager->CustomerCreatePosition.Get()) {
        customer->SetPosition(entrance->Position());
        customer->SetEulerAngles(entrance->EulerAngles());
      }
  }
  // Raised even when the entry was missing, so that one gap in the list does not hold back the
  // customers after it.
  NumberOfCustomersOnScreen = NumberOfCustomersOnScreen + 1;
  if (const IngameDetails* hud = IngameDetails::Instance.Get(); hud != nullptr && hud->RemainingEnemiesTxt)
    hud->RemainingEnemiesTxt->SetText(std::to_string(TotalCustomersInLevel - NumberOfCustomersOnScreen));
  if (customer != nullptr)
    if (CustomerScript* script = customer->GetComponent<CustomerScript>())
      script->MyStandingIndex = NumberOfCustomersOnScreen;
}

void LevelController::checkLevelStatus() {
  const GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return;
  // Satisfied and angry customers both count as outcomes: 3 and 1 of 5 still leave the level open.
  if (manager->SatsfiedPlayersCount + manager->AngryPlayersCount < TotalCustomersInLevel) return;
  // A served customer still on its way to pay is owed to the cash: its own
  // payment checks again, so an angry customer's check must not judge without it.
  for (const engine::Handle<engine::SceneObject>& character : CustomerCharacters)
    if (const engine::SceneObject* customer = character.Get())
      if (const CustomerScript* script = customer->GetComponent<CustomerScript>();
          script && script->CustomerStatus == 3)
        return;
  if (UIManager* pages = UIManager::Instance.Get()) DecideOnCash(*pages);
}

} // namespace game
