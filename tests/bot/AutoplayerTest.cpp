// The autoplayer on the game scene: what it reads off the screen, the points it
// taps through the input path, how quickly for its skill, and its replay by seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "bot/Autoplayer.h"
#include "bot/LevelRecorder.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/ui/UIRect.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

using bot::Autoplayer;

// A case that plays the bot stages the shop first, if need be with the fixture's own taps, then
// hands the input to the bot through PlayWith. It judges the bot by its tap list (what was tapped,
// where, at which frame) and by the shoe or box the scene shows afterwards.
class AutoplayerTest : public GameTest {
protected:
  static constexpr float kStep = engine::FixedStepRunner::kDefaultStep;

  // A level whose customers stay out of sight, so only the shop floor is in play.
  void StartEmptyShop(std::int32_t level) {
    // The level has to be loaded before its customers can be hidden, so a test calls this before
    // it stages anything else. The ASSERT checks return from this helper alone, not from the test
    // that called it.
    StartLevel(level);
    ASSERT_TRUE(LevelController::Instance);
    engine::SceneObject* customers = LevelController::Instance->Object().FindChild("Customers");
    ASSERT_NE(customers, nullptr);
    customers->SetActive(false);
  }

  // The assistant holds shelf shoe `shoe`, taken by a tap, as a player would have it.
  void HoldShoe(const std::string& shoe) {
    // `shoe` is the name of a child under the shelf's Shoes object, such as "Sandal". The tests
    // then speak of it by its index, counted from 1 in shelf order.
    TapAt("ShopFloor/DisplayShelf/Shoes/" + shoe);
    ASSERT_TRUE(WalkUntilArrived());
    Frames(10);
  }

  // Frames with the bot playing, until `done` or `maxFrames`.
  template <class Done>
  void PlayWith(Autoplayer& player, std::uint64_t maxFrames, Done done) {
    // `done` is asked before each frame, so a condition that already holds plays nothing, and the
    // frame that makes it true is the last one played. Running out of frames is not an error here;
    // the caller's checks have to notice it.
    for (std::uint64_t frame = 0; frame < maxFrames && !done(); ++frame) {
      // The bot writes its input before the frame runs, so that same frame reads it. Swapped, each
      // tap would reach the game a frame late.
      player.BeforeFrame(world, stages.input.State());
      Frames(1);
    }
  }
  void PlayWith(Autoplayer& player, std::uint64_t frames) {
    PlayWith(player, frames, [] { return false; });
  }

  // Half a screen unit is far tighter than landing somewhere on the target: the bot has to aim at
  // the very point the test works out.
  void ExpectTappedOn(const Autoplayer::Tap& tap, const glm::vec2& point) const {
    EXPECT_LT(glm::distance(tap.at, point), 0.5F)
        << tap.what << " at (" << tap.at.x << ", " << tap.at.y << "), not (" << point.x << ", " << point.y << ")";
  }

  // Without a UIRect the result is (-1, -1), which makes the comparison in ExpectTappedOn fail
  // with both points printed rather than dereference null.
  glm::vec2 ButtonCentre(std::string_view path) const {
    const auto* rect = At(path).GetComponent<engine::UIRect>();
    return rect != nullptr ? rect->ScreenCentre() : glm::vec2(-1.0F);
  }
};

// The eyes keep where things sit in the scene tree, yet each read shows what is
// on screen now: a customer brought in shows at once, one removed is gone, one
// made shows at once, and the next scene is looked at afresh.
TEST_F(AutoplayerTest, AKeptViewShowsWhatIsOnScreenNow) {
  StartLevel(2);
  // One memory serves all the reads of this test, across changes to the scene and a change of
  // level. A fresh one per read would leave nothing stale to catch.
  bot::ShopView::Memory memory;
  const auto names = [&] {
    std::vector<std::string> seen;
    for (const bot::CustomerView& customer : bot::ShopView::Read(world, memory).customers)
      seen.push_back(customer.name);
    return seen;
  };
  const std::vector<std::string> before = names();
  ASSERT_TRUE(LevelController::Instance);
  LevelController::Instance->BringNextCustomer();
  std::vector<std::string> now = names();
  ASSERT_EQ(now.size(), before.size() + 1) << "a customer brought in shows at once";
  // The view lists the customer just brought in last, so its name can be taken from the back.
  const std::string newest = now.back();

  // Child(1) is the second shoe on the shelf, and shoe indices count from 1, so the hands should
  // show 2.
  TapAt("ShopFloor/DisplayShelf/Shoes/" + At("ShopFloor/DisplayShelf/Shoes").Child(1).Name());
  ASSERT_TRUE(WalkUntilArrived());
  Frames(10);
  EXPECT_EQ(bot::ShopView::Read(world, memory).heldShoe, 2) << "the hands are read afresh";

  world.Remove(At(LevelController::Instance->Object().Name() + "/Customers/" + newest));
  Frames(1);
  now = names();
  EXPECT_EQ(std::count(now.begin(), now.end(), newest), 0) << "a removed customer is gone";

  // A name and the tag are all this object is given, and no frame runs before the next read, so
  // the view has to notice the new object by itself.
  world.CreateObject("Newcomer").SetTag("Customer");
  now = names();
  EXPECT_EQ(std::count(now.begin(), now.end(), "Newcomer"), 1) << "one made since the last read shows at once";

  // The raw pointer is kept only to compare addresses. The object behind it belongs to the scene
  // that StartLevel(3) replaces, so it must not be dereferenced after that.
  const engine::SceneObject* floor = bot::ShopView::Read(world, memory).floor.Get();
  StartLevel(3);
  const bot::ShopView next = bot::ShopView::Read(world, memory);
  EXPECT_NE(next.floor.Get(), nullptr);
  EXPECT_NE(next.floor.Get(), floor) << "the next scene is looked at afresh";
  EXPECT_EQ(next.shelf.size(), 6U);
}

// Follows one shoe through the whole packing path: hands, open box, packed box on the table, hands
// again, storage rack. Sandal is shoe 3, hence the 3 in the tap names and in the rack at the end.
TEST_F(AutoplayerTest, AShoeInHandWithNoOneToServeIsPackedPickedUpOnceTheBoxTakesTapsAndParked) {
  StartEmptyShop(2);
  HoldShoe("Sandal");
  Autoplayer player({.skill = 1.0, .seed = 3, .step = kStep});
  std::uint64_t frame = 0;
  // Zero means that no packed box has been seen yet. The loop stores frame + 1, the number of
  // frames played so far, so even a sighting in frame 0 would not look like "not yet".
  std::uint64_t packedFrom = 0;
  for (; frame < 1200 && ShownShoe(At("ShopFloor/Storage/Rack/Boxes")) == 0; ++frame) {
    player.BeforeFrame(world, stages.input.State());
    Frames(1);
    if (packedFrom == 0 && ShownShoe(At("ShopFloor/PackingTable/ReadyBoxes1")) != 0) packedFrom = frame + 1;
  }
  // Two more seconds after the box is parked, so that a needless fourth tap would show up in the
  // count below.
  PlayWith(player, 120);

  ASSERT_EQ(player.TapCount(), 3U) << (player.TapCount() > 0 ? player.Taps().back().what : "");
  const std::vector<Autoplayer::Tap>& taps = player.Taps();
  EXPECT_EQ(taps[0].what, "open box 1");
  ExpectTappedOn(taps[0], ScreenPointOf(At("ShopFloor/PackingTable/OpenBox1")));
  EXPECT_EQ(taps[1].what, "packed box 3");
  ExpectTappedOn(taps[1], ScreenPointOf(At("ShopFloor/PackingTable/ReadyBoxes1/SandalBox")));
  // Its taps are switched on 1.2 s after it shows.
  EXPECT_GE(taps[1].frame, packedFrom + 72);
  EXPECT_EQ(taps[2].what, "park box 3");
  ExpectTappedOn(taps[2], ScreenPointOf(At("ShopFloor/Storage/Rack")));
  EXPECT_EQ(ShownShoe(At("ShopFloor/Storage/Rack/Boxes")), 3);
  EXPECT_EQ(ShownShoe(At("ShopFloor/Assistant/Hands/Boxes")), 0);
  EXPECT_EQ(ShownShoe(At("ShopFloor/PackingTable/ReadyBoxes1")), 0);
}

// A walk still under way 10 s after its tap is held up: the bot counts it, once,
// and looks again as a person would tap again.
TEST_F(AutoplayerTest, AWalkStillUnderWayTenSecondsAfterItsTapIsCountedHeldUpOnce) {
  StartEmptyShop(2);
  HoldShoe("Sandal");
  engine::NavAgent& walker = *At("ShopFloor/Assistant").GetComponent<engine::NavAgent>();
  walker.Speed = 0.05F; // a walk to the table takes far longer than 10 s
  Autoplayer player({.skill = 1.0, .seed = 3, .step = kStep});
  // The nine seconds run from the bot's start. Its tap comes a fraction of a second later, so the
  // walk is a little under 9 s old here; after the next two seconds it is over 10 s old but well
  // short of a second 10 s.
  PlayWith(player, 60 * 9);
  ASSERT_EQ(player.TapCount(), 1U);
  EXPECT_EQ(player.HeldUpCount(), 0U) << "9 s is not held up yet";
  PlayWith(player, 60 * 2);
  EXPECT_EQ(player.HeldUpCount(), 1U);
}

// The first bot fills the rack with the boot (box 2). A second, new bot then finds the loafer
// (shoe 4) in hand, so its restraint can come only from what the scene shows, not from anything it
// remembers.
TEST_F(AutoplayerTest, WithTheStoragePlaceFullAShoeInHandWithNoOneToServeStaysOffTheTable) {
  StartEmptyShop(2);
  HoldShoe("Boot");
  Autoplayer first({.skill = 1.0, .seed = 3, .step = kStep});
  PlayWith(first, 1200, [this] { return ShownShoe(At("ShopFloor/Storage/Rack/Boxes")) != 0; });
  HoldShoe("Loafer");
  Autoplayer second({.skill = 1.0, .seed = 3, .step = kStep});
  // Ten seconds is many times the reaction time at skill 1, so having no taps by then is a choice
  // and not slowness.
  PlayWith(second, 600);

  // The message is built only when the check fails, which means there is at least one tap, so
  // index 0 exists.
  EXPECT_EQ(second.TapCount(), 0U) << second.Taps()[0].what;
  EXPECT_EQ(ShownShoe(At("ShopFloor/Assistant/Hands/Shoes")), 4);
  EXPECT_EQ(ShownShoe(At("ShopFloor/PackingTable/ReadyBoxes1")), 0);
  EXPECT_EQ(ShownShoe(At("ShopFloor/Storage/Rack/Boxes")), 2);
}

TEST_F(AutoplayerTest, ReactionTimeRunsFromAQuarterSecondAtSkillOneToTwoSecondsAtSkillZero) {
  struct Case {
    double skill;
    double fastest; // seconds from the moment there is something to do to the tap
    double slowest;
  };
  // The bounds lie 20 % either side of a middle value that falls evenly with skill: 0.25 s at
  // skill 1, 1.125 s at 0.5 and 2 s at 0. For 0.5 that gives 1.125 * 0.8 = 0.9 and 1.125 * 1.2 =
  // 1.35.
  for (const Case& c : {Case{1.0, 0.2, 0.3}, Case{0.5, 0.9, 1.35}, Case{0.0, 1.6, 2.4}}) {
    SCOPED_TRACE(c.skill);
    StartEmptyShop(2);
    HoldShoe("Sneaker");
    Autoplayer player({.skill = c.skill, .seed = 11, .step = kStep});
    // 200 frames are about 3.3 s, which leaves room for the slowest case of 2.4 s.
    PlayWith(player, 200, [&] { return player.TapCount() > 0; });
    PlayWith(player, 1); // the finger lifts before the next level's taps
    ASSERT_EQ(player.TapCount(), 1U);
    const double seconds = static_cast<double>(player.Taps()[0].frame) * kStep;
    EXPECT_GE(seconds, c.fastest - 1e-6);
    // A tap can fall only on a frame, so one due between two frames may come up to a step late.
    // The lower bound needs no more than a rounding allowance.
    EXPECT_LE(seconds, c.slowest + kStep);
  }
}

TEST_F(AutoplayerTest, OneSeedAndSkillReplayTheSameTapsAndAnotherSeedDoesNot) {
  const auto play = [this](std::uint64_t seed) {
    // The game's own random numbers start the same in each run, so a difference between runs can
    // come only from the bot's seed.
    engine::Random::Seed(1);
    StartEmptyShop(2);
    HoldShoe("HighHeel");
    Autoplayer player({.skill = 0.4, .seed = seed, .step = kStep});
    PlayWith(player, 900);
    // The lambda returns the list by value, which matters because the player that owns it ends
    // with this call.
    return player.Taps();
  };
  const std::vector<Autoplayer::Tap> first = play(7);
  // Without a few taps to compare, two empty lists would pass as a faithful replay.
  ASSERT_GE(first.size(), 3U);
  EXPECT_EQ(play(7), first);
  EXPECT_NE(play(8), first);
}

TEST_F(AutoplayerTest, TheResultPagesButtonsAreTappedAndTheSceneReloads) {
  struct Case {
    bool win;
    const char* button;
    const char* what;
    std::int32_t nextLayout;
  };
  for (const Case& c : {Case{true, "Canvas/LevelCompletePage/NextLevelButton", "next level", 3},
                        Case{false, "Canvas/LevelFailPage/RetryButton", "retry", 2}}) {
    SCOPED_TRACE(c.what);
    StartEmptyShop(2);
    c.win ? Win() : Lose();
    Autoplayer player({.skill = 1.0, .seed = 5, .step = kStep});
    // A reload makes a new GameManager, so a changed Instance is the sign that the button worked.
    // The layout then tells the two cases apart: a win on 2 leads to 3, a retry stays on 2.
    const engine::Handle<GameManager> before = GameManager::Instance;
    glm::vec2 centre{-1.0F};
    PlayWith(player, 900, [&] {
      // The centre is noted before each frame while the button shows, because the page is gone
      // once the scene has reloaded. The last value noted is the one the tap is held against.
      if (ShownAt(c.button)) centre = ButtonCentre(c.button);
      return GameManager::Instance != before;
    });
    ASSERT_EQ(player.TapCount(), 1U);
    EXPECT_EQ(player.Taps()[0].what, c.what);
    ExpectTappedOn(player.Taps()[0], centre);
    ASSERT_TRUE(GameManager::Instance);
    ASSERT_NE(GameManager::Instance, before) << "no reload";
    EXPECT_EQ(GameManager::Instance->CurrentLevel, c.nextLayout);
  }
}

// A button popping in from nothing cannot be tapped yet, so the bot does not see it.
TEST_F(AutoplayerTest, AResultPagesButtonIsSeenOnlyWhileItIsDrawnWithSomeSize) {
  StartEmptyShop(2);
  Win();
  Seconds(6.5);
  engine::SceneObject& next = At("Canvas/LevelCompletePage/NextLevelButton");
  // The button stays active at all three scales below, so its drawn size is the only thing that
  // can change what the view reports.
  ASSERT_TRUE(next.ActiveInScene());
  for (const float scale : {0.0F, 0.5F, 1.0F}) {
    SCOPED_TRACE(scale);
    next.SetLocalScale({scale, scale, 1.0F});
    const bot::ShopView view = bot::ShopView::Read(world);
    EXPECT_EQ(view.nextLevelButton.shown, scale > 0.0F);
  }
}

TEST_F(AutoplayerTest, AtFullSkillTheTutorialsCustomerIsGreetedServedTheShoeItOrderedAndTheLevelWon) {
  StartLevel(1);
  Autoplayer player({.skill = 1.0, .seed = 2, .step = kStep});
  ASSERT_TRUE(LevelController::Instance);
  engine::SceneObject* customers = LevelController::Instance->Object().FindChild("Customers");
  ASSERT_NE(customers, nullptr);
  ASSERT_NE(customers->FindChild("Customer1"), nullptr);
  engine::SceneObject& customer = *customers->FindChild("Customer1");
  std::size_t seen = 0;
  // The stop condition doubles as a hook between frames. `seen` holds the last tap count, so each
  // new tap is looked at once, and the greeting is compared with where the customer stands at that
  // moment, not at the end of the level.
  PlayWith(player, 60 * 60, [&] {
    if (player.TapCount() != seen) {
      seen = player.TapCount();
      if (player.Taps().back().what == "greet Customer1") ExpectTappedOn(player.Taps().back(), ScreenPointOf(customer));
    }
    return GameManager::LevelCompletedBool;
  });

  std::vector<std::string> what;
  for (const Autoplayer::Tap& tap : player.Taps()) what.push_back(tap.what);
  ASSERT_GE(what.size(), 5U);
  // Only the first five taps are fixed, in the order one sale needs: greet, fetch the ordered
  // shoe, pack it, pick up the box, hand it over.
  EXPECT_EQ(std::vector<std::string>(what.begin(), what.begin() + 5),
            (std::vector<std::string>{"greet Customer1", "shelf shoe 2", "open box 1", "packed box 2",
                                      "hand over to Customer1"}));
  EXPECT_TRUE(GameManager::LevelCompletedBool);
  EXPECT_EQ(GameManager::Instance->SatsfiedPlayersCount, 1);
  EXPECT_EQ(GameManager::Instance->AngryPlayersCount, 0);
  EXPECT_EQ(LevelController::Instance->TotalCashEarned, 100);
}

TEST_F(AutoplayerTest, OfTwoWaitingCustomersTheOneWaitingLongerIsGreetedFirstAndTheOtherIsNotLeft) {
  StartLevel(2);
  // The first customer comes in at 1 s, the second at 20 s: both stand waiting by 24 s.
  Seconds(24.0);
  Autoplayer player({.skill = 1.0, .seed = 4, .step = kStep});
  PlayWith(player, 60 * 40, [&] { return GameManager::Instance->SatsfiedPlayersCount >= 2; });

  ASSERT_FALSE(player.Taps().empty());
  EXPECT_EQ(player.Taps()[0].what, "greet Customer1");
  std::vector<std::string> greeted;
  for (const Autoplayer::Tap& tap : player.Taps())
    if (tap.what.starts_with("greet")) greeted.push_back(tap.what);
  // The exact list also rules out a repeated greeting: each customer is tapped once, the longer
  // wait first.
  EXPECT_EQ(greeted, (std::vector<std::string>{"greet Customer1", "greet Customer2"}));
  EXPECT_EQ(GameManager::Instance->SatsfiedPlayersCount, 2);
  EXPECT_EQ(GameManager::Instance->AngryPlayersCount, 0);
}

TEST_F(AutoplayerTest, AtNoSkillTheBotFetchesWrongShoesAndLeavesCustomersForOthersAndAtFullSkillNever) {
  struct Slips {
    int fetched = 0; // shelf taps for a following customer
    int wrong = 0;   // of them, for another shoe
    int left = 0;    // greetings while another customer was following
  };
  const auto play = [this](double skill, std::uint64_t seed) {
    engine::Random::Seed(1);
    StartLevel(2);
    Autoplayer player({.skill = skill, .seed = seed, .step = kStep});
    Slips slips;
    for (int frame = 0; frame < 60 * 60; ++frame) {
      // The view is read before the bot acts, so a tap is judged by what was on screen when it was
      // chosen. After the frame, the tap may already have changed that.
      const bot::ShopView seen = bot::ShopView::Read(world);
      const std::size_t before = player.TapCount();
      player.BeforeFrame(world, stages.input.State());
      Frames(1);
      if (player.TapCount() == before) continue;
      const std::string& what = player.Taps().back().what;
      for (const bot::CustomerView& customer : seen.customers)
        if (customer.order != 0 && !customer.holdsBox) {
          if (what.starts_with("shelf shoe ")) {
            ++slips.fetched;
            slips.wrong += what != "shelf shoe " + std::to_string(customer.order) ? 1 : 0;
          }
          slips.left += what.starts_with("greet ") && what != "greet " + customer.name ? 1 : 0;
        }
    }
    PlayWith(player, 2); // the finger lifts before the next level's taps
    return slips;
  };
  const Slips well = play(1.0, 1);
  // At least three fetches are needed, or zero wrong ones would prove nothing.
  EXPECT_GE(well.fetched, 3);
  EXPECT_EQ(well.wrong, 0);
  EXPECT_EQ(well.left, 0);
  // Slips are a matter of chance, so three seeded runs are added up; a single run might happen to
  // contain none of one kind.
  Slips careless;
  for (const std::uint64_t seed : {1U, 2U, 3U}) {
    const Slips slips = play(0.0, seed);
    careless.wrong += slips.wrong;
    careless.left += slips.left;
  }
  EXPECT_GE(careless.wrong, 1);
  EXPECT_GE(careless.left, 1);
}

TEST_F(AutoplayerTest, TheRecorderReportsEachLevelOnceAsTheGameDecidedIt) {
  bot::LevelRecorder recorder;
  StartLevel(3);
  // The first call gives the recorder its starting counts, 4 taps and 2 held-up walks. The later
  // calls pass 9 and 3, so the level's own share is 9 - 4 = 5 taps and 3 - 2 = 1 held up.
  ASSERT_FALSE(recorder.AfterFrame(world, 4, 2));
  const double started = world.GetClock().Time();
  Seconds(10.0);
  // The outcome is written straight into the game's counters, and checkLevelStatus then decides
  // the level. Cash equal to the target is enough to win.
  GameManager::Instance->SatsfiedPlayersCount = 3;
  GameManager::Instance->AngryPlayersCount = 1;
  LevelController::Instance->TotalCashEarned = LevelController::Instance->TargetCash;
  LevelController::Instance->checkLevelStatus();
  ASSERT_TRUE(GameManager::LevelCompletedBool);
  const double decided = world.GetClock().Time();
  std::vector<bot::LevelResult> results;
  // The recorder is asked on each frame for eight seconds after the decision, so a second report
  // of the same level would be caught.
  for (int frame = 0; frame < 60 * 8; ++frame) {
    Frames(1);
    if (std::optional<bot::LevelResult> result = recorder.AfterFrame(world, 9, 3)) results.push_back(*result);
  }

  ASSERT_EQ(results.size(), 1U);
  const bot::LevelResult& level = results[0];
  EXPECT_EQ(level.layout, 3);
  EXPECT_EQ(level.levelCount, 3);
  EXPECT_TRUE(level.won);
  EXPECT_EQ(level.served, 3);
  EXPECT_EQ(level.angry, 1);
  EXPECT_EQ(level.cash, LevelController::Instance->TargetCash);
  EXPECT_EQ(level.target, LevelController::Instance->TargetCash);
  // The limit it started with, not the seconds left at the result.
  EXPECT_EQ(level.limit, LevelController::Instance->TimeLimit());
  // Ten seconds were played before the decision, so the timer has dropped by about ten. Asking for
  // more than nine leaves some slack and still tells the starting limit from the time left.
  EXPECT_GT(level.limit, LevelController::Instance->LevelTimer + 9.0);
  // Counted to the frame after the decision, when the recorder first sees it.
  EXPECT_NEAR(level.seconds, decided - started + kStep, 1e-3);
  EXPECT_EQ(level.taps, 5U);
  EXPECT_EQ(level.heldUp, 1U);
  // The doubled braces are fmt's escape for literal ones. The target is passed twice because the
  // cash was set equal to it above.
  EXPECT_EQ(level.Json(), fmt::format(R"({{"layout":3,"levelCount":3,"result":"won","served":3,"angry":1,"cash":{},)"
                                      R"("target":{},"limit":{:.3f},"seconds":{:.3f},"taps":5,"heldUp":1}})",
                                      level.target, level.target, level.limit, level.seconds));
}

} // namespace
} // namespace game::testing
