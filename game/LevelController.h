#pragma once
// LevelController: what makes one level — its time limit, customers and cash
// target. Each level layout template carries one. It counts the time down on the
// HUD, brings the customers in one by one (at 1 s, then every 19 s), keeps the
// cash earned and decides whether the level is won or lost.
//
// Once every customer has an outcome the timer stops and the level waits for the
// payments still owed. A level is never left waiting for ever: kOverdueSeconds of
// play past its time limit it is decided on the cash earned by then, and the log
// says why.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Field.h"

namespace game {

class UIManager;

class LevelController : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<LevelController>& type);

  static inline engine::Handle<LevelController> Instance;

  // Seconds of play past the time limit after which a level still waiting for a
  // payment is decided without it: more than the receiving pause and the longest
  // walk to the payment place, and the angry customer's wait before its check.
  static constexpr float kOverdueSeconds = 8.0F;

  float LevelTimer = 0.0F; // seconds left
  std::int32_t TotalCustomersInLevel = 0;
  std::int32_t TargetCash = 0;
  std::int32_t TotalCashEarned = 0;
  // Standing place of the customer with standing index n: entry n - 1.
  std::vector<engine::Handle<engine::SceneObject>> CharacterPositions;
  // The level's customers, inactive at start, in order of arrival.
  std::vector<engine::Handle<engine::SceneObject>> CustomerCharacters;
  std::int32_t NumberOfCustomersOnScreen = 0; // never goes down
  engine::Handle<engine::SceneObject> saveHereHelpImage;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  // One run brings at most one customer, then starts the next run on this
  // controller and ends: it cycles every 19 s of game time until the scene ends.
  engine::Sequence CreateCustomerCharacter();
  // Decides the level once every customer has an outcome and no served one is
  // still on its way to pay.
  void checkLevelStatus();
  // Brings the next customer in now, as each run of the arrival sequence does (a
  // stress test brings a whole layout's customers in at once).
  void BringNextCustomer();
  // The level's time limit: LevelTimer as the level started.
  float TimeLimit() const { return timeLimit_; }

private:
  // A level whose outcomes are all in and whose payments have not come by
  // kOverdueSeconds past its time limit is decided on the cash earned.
  void DecideIfOverdue();
  void DecideOnCash(UIManager& pages) const;

  float timeLimit_ = 0.0F;     // LevelTimer at the start, seconds
  float playedSeconds_ = 0.0F; // game seconds the level has run, timer stopped or not
};

} // namespace game
