/*
 * Plays whole levels through the GameTest fixture and checks their timing and bookkeeping: the
 * countdown, customer arrivals, the decision between win and loss, the delayed result page, the
 * saved progress and the reload into the next level. Most tests write a save, load the scene, run
 * a first frame, force a result with Win or Lose, and then run until a page shows, comparing game
 * time with the expected delay. The clock advances in steps of a sixtieth of a second, which sets
 * the tolerances. Result flags are static members of GameManager, so they outlive a scene and are
 * cleared by a new level's first frame.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Random.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/LevelDraws.h"
#include "shop/CustomerScript.h"
#include "tests/game/GameFixture.h"
#include "ui/UIManager.h"

namespace game::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Presses at the input step of the first frame whose game time has reached `at`:
// after that frame's clock step and before its due delayed calls, where a
// player's tap lands.
class PressAt : public engine::FrameStage {
public:
  PressAt(double at, std::function<void()> press) : at_(at), press_(std::move(press)) {}
  void Step(engine::World& world) override {
    // Zero in pressedFrame_ means not pressed yet, so the press happens once however many more
    // frames run.
    if (pressedFrame_ != 0 || world.GetClock().Time() < at_) return;
    // Recorded before the call, so the press already counts as done while press_ runs.
    pressedFrame_ = world.GetClock().Frame();
    press_();
  }
  std::uint64_t PressedFrame() const { return pressedFrame_; }

private:
  // In seconds of game time, which stands still while the time scale is zero.
  double at_;
  std::function<void()> press_;
  std::uint64_t pressedFrame_ = 0;
};

class LevelFlow : public GameTest {
protected:
  // Starts the game at `level` (1-based layout), with `played` levels played so far.
  void StartAt(std::int32_t level, std::int32_t played = 4, std::int32_t coins = 1000) {
    // Unlike StartLevel, no frame is run and no recorder cleared, so a test can still change the
    // level's fields before its first frame.
    WriteSave({level, played, coins, 1, 1});
    Start();
  }
  // Looked up on each call because a reload replaces the level; a reference kept across one would
  // point at the old object.
  LevelController& Level() const { return *LevelController::Instance; }
  GameManager& Manager() const { return *GameManager::Instance; }
  bool CompletePageShown() const { return ShownAt("Canvas/LevelCompletePage"); }
  // The level now playing counts its time down and brings its first customer in.
  void ExpectTheLevelRuns() {
    ASSERT_TRUE(LevelController::Instance);
    Frames(1); // the first frame writes the timer even with game time stopped
    const std::string timer = TextAt("Canvas/IngamePage/TimerText");
    EXPECT_EQ(Level().NumberOfCustomersOnScreen, 0);
    // The first customer is due at 1 s and the second at 20 s, so just past one second exactly one
    // is in, and the timer text has moved on by at least a second.
    Seconds(1.05);
    EXPECT_NE(TextAt("Canvas/IngamePage/TimerText"), timer);
    EXPECT_EQ(Level().NumberOfCustomersOnScreen, 1);
  }
  // Clip names in the order they were started, since the recorder was last cleared.
  std::vector<std::string> Played() const {
    std::vector<std::string> clips;
    for (const auto& event : engine::audio::Recorder().Events())
      if (event.kind == engine::AudioEvent::Kind::Play) clips.push_back(event.clip);
    return clips;
  }
};

TEST_F(LevelFlow, TheTimerShowsMinutesAndSecondsFromTheFirstRunningFrame) {
  StartAt(2);
  Level().LevelTimer = 90.0F; // whatever the layout's own limit, before the level starts
  Frames(1);
  // One step has already been taken off: 90 s less a sixtieth is 89.98 s, and the text drops the
  // fraction.
  EXPECT_EQ(TextAt("Canvas/IngamePage/TimerText"), "01:29");
  EXPECT_EQ(TextAt("Canvas/IngamePage/CashBar/CashText"), "0/300");
  EXPECT_EQ(TextAt("Canvas/IngamePage/CustomersText"), "3");
  Seconds(30);
  EXPECT_EQ(TextAt("Canvas/IngamePage/TimerText"), "00:59");
  // Two digits at the least, every digit past them.
  for (const auto& [left, shown] : {std::pair{650.5F, "10:50"}, std::pair{6010.5F, "100:10"}, std::pair{9.5F, "00:09"}}) {
    // The frame takes one step off before it writes the text, so that step is added first. The
    // half second keeps float rounding away from a whole second: 650.5 s is 10 minutes and 50 s.
    Level().LevelTimer = left + 1.0F / 60.0F;
    Frames(1);
    EXPECT_EQ(TextAt("Canvas/IngamePage/TimerText"), shown) << left;
  }
}

TEST_F(LevelFlow, RunningOutOfTimeShowsZeroAndTheFailPageFourSecondsLater) {
  StartAt(1);                                                        // 120 s, the tutorial layout
  Level().NumberOfCustomersOnScreen = Level().TotalCustomersInLevel; // no customer's anger ends it first
  ASSERT_TRUE(runner.RunUntil([] { return GameManager::LevelFailedBool; }, 130.0));
  const double failedAt = world.GetClock().Time();
  // This is the first level on a new world, so the clock reads the level's own time. The result
  // falls on a frame, hence the tolerance of one step.
  EXPECT_NEAR(failedAt, 120.0, 1.0 / 60.0 + 1e-6);
  EXPECT_EQ(TextAt("Canvas/IngamePage/TimerText"), "00:00");
  EXPECT_FALSE(GameManager::GameRunning);
  ASSERT_TRUE(runner.RunUntil([&] { return ShownAt("Canvas/LevelFailPage"); }, 10.0));
  EXPECT_NEAR(world.GetClock().Time() - failedAt, 4.0, 1.0 / 60.0 + 1e-6);
  EXPECT_FALSE(ShownAt("Canvas/IngamePage"));
  EXPECT_EQ(ReadSave().TotalLevelsPlayed, 4) << "a loss never changes the saved file";
}

// Once every outcome is in, the timer stops and the decision waits for the
// payments still owed. One that never comes must not leave the level waiting for
// ever: it is decided on the cash earned, a few seconds past its time.
TEST_F(LevelFlow, ALevelStillWaitingForAPaymentIsDecidedOnItsCashSoonAfterItsTime) {
  struct Case {
    const char* what;
    std::int32_t cash;
    bool won;
  };
  for (const Case& test : {Case{"short of the target", 200, false}, Case{"at the target", 300, true}}) {
    SCOPED_TRACE(test.what);
    StartAt(2); // 3 customers, 300 to earn
    // Both cases run in one world, so times are taken relative to this start.
    const double start = world.GetClock().Time();
    const double limit = Level().LevelTimer; // before the first frame: the whole limit
    // With the count already at the total, no further customer comes in to change the outcome.
    Level().NumberOfCustomersOnScreen = Level().TotalCustomersInLevel;
    Seconds(30.0);
    // Two paid, the third served and never arriving to pay.
    Manager().SatsfiedPlayersCount = Level().TotalCustomersInLevel;
    Level().TotalCashEarned = test.cash;
    // Stands in for the game's own stop of the timer once the outcomes are in, so the countdown
    // can no longer end the level.
    GameManager::RunTimer = false;
    auto decided = [] { return GameManager::LevelCompletedBool || GameManager::LevelFailedBool; };
    // 30 s have been played, so this runs to a tenth of a second before the overdue moment and
    // expects no decision. The next call covers 0.2 s, a tenth on either side of that moment.
    ASSERT_FALSE(runner.RunUntil(decided, limit + LevelController::kOverdueSeconds - 30.0 - 0.1));
    ASSERT_TRUE(runner.RunUntil(decided, 0.2));
    EXPECT_NEAR(world.GetClock().Time() - start, limit + LevelController::kOverdueSeconds, 2.0 / 60.0);
    EXPECT_EQ(GameManager::LevelCompletedBool, test.won);
    EXPECT_TRUE(log.Contains(fmt::format("s past its time limit of {} s and a served customer has not paid; decided "
                                         "on the cash earned, {} of 300",
                                         limit, test.cash)));
  }
}

// Each level draws from a stream of its own: a layout's first start draws the same
// whatever the run played before it, and starting it again draws anew.
TEST_F(LevelFlow, EachLevelDrawsFromAStreamOfItsOwnThatARetryRenews) {
  // What the stream gives after the level's first frame, its own draws made.
  const auto drawnAfterStarting = [&](std::int32_t layout) {
    StartAt(layout);
    Frames(1);
    // The range is wide enough that two different streams are very unlikely to give the same
    // number.
    return engine::Random::Range(0, 1 << 30);
  };
  const auto run = [&](std::uint64_t seed, const std::vector<std::int32_t>& layouts) {
    // A new LevelDraws for each run, so what one run started does not count in the next.
    LevelDraws draws(seed);
    world.AddStage(engine::StageSlot::Input, draws);
    std::vector<int> drawn;
    for (const std::int32_t layout : layouts) drawn.push_back(drawnAfterStarting(layout));
    // draws is a local, so the world has to let go of it before this function returns.
    world.RemoveStage(draws);
    return drawn;
  };
  const std::vector<int> retried = run(7, {3, 3});
  const std::vector<int> reached = run(7, {1, 2, 3});
  const std::vector<int> otherSeed = run(8, {3});
  // Layout 3 is the first start in one run and the third in the other, yet both are its first
  // start within their run and so draw alike.
  EXPECT_EQ(retried[0], reached[2]);
  EXPECT_NE(retried[1], retried[0]);
  EXPECT_NE(otherSeed[0], retried[0]);
  EXPECT_NE(reached[1], reached[2]) << "two layouts' first starts";
}

TEST_F(LevelFlow, CustomersArriveAtOneSecondThenEveryNineteen) {
  StartAt(2); // 3 customers
  std::vector<double> arrivals;
  std::vector<std::string> remaining;
  // 80 s of frames, about twice the time of the last arrival at 39 s, so an extra customer would
  // show up in the lists.
  for (int frame = 0; frame < 60 * 80; ++frame) {
    const std::int32_t before = Level().NumberOfCustomersOnScreen;
    Frames(1);
    // Comparing the count around each single frame gives the arrival time to the frame.
    if (Level().NumberOfCustomersOnScreen != before) {
      arrivals.push_back(world.GetClock().Time());
      remaining.push_back(TextAt("Canvas/IngamePage/CustomersText"));
      // Checked as it comes in: a customer left waiting walks away angry before the last one comes.
      const std::int32_t i = Level().NumberOfCustomersOnScreen;
      engine::SceneObject& customer = At("Level2/Customers/Customer" + std::to_string(i));
      EXPECT_TRUE(customer.ActiveSelf());
      EXPECT_EQ(customer.GetComponent<CustomerScript>()->MyStandingIndex, i);
      EXPECT_EQ(customer.Position(), Manager().CustomerCreatePosition->Position());
    }
  }
  ASSERT_EQ(arrivals.size(), 3U);
  // The gaps are 19 s: 1, then 1 + 19 = 20, then 20 + 19 = 39.
  EXPECT_NEAR(arrivals[0], 1.0, 1e-3);
  EXPECT_NEAR(arrivals[1], 20.0, 1e-3);
  EXPECT_NEAR(arrivals[2], 39.0, 1e-3);
  EXPECT_THAT(remaining, ElementsAre("2", "1", "0"));
}

TEST_F(LevelFlow, APauseFreezesTheTimerAndTheArrivals) {
  StartAt(2);
  Seconds(10);
  const std::string timer = TextAt("Canvas/IngamePage/TimerText");
  UIManager::Instance->ShowPausePage();
  Seconds(60);
  EXPECT_EQ(TextAt("Canvas/IngamePage/TimerText"), timer);
  EXPECT_EQ(Level().NumberOfCustomersOnScreen, 1);
  UIManager::Instance->HidePausePage();
  // 10 s before the pause and 10.05 s after make 20.05 s of game time, just past the second
  // arrival at 20 s. Had the paused minute counted, that customer would have come in during it.
  Seconds(10.05);
  EXPECT_EQ(Level().NumberOfCustomersOnScreen, 2) << "the wait resumes where it stood";
}

TEST_F(LevelFlow, AWinShowsConfettiAtFourAndFourAndAHalfAndTheCompletePageAtSix) {
  StartAt(2, 4, 1000);
  Frames(1);
  Win();
  const double wonAt = world.GetClock().Time();
  EXPECT_TRUE(GameManager::LevelCompletedBool);
  EXPECT_FALSE(GameManager::GameRunning);
  ASSERT_TRUE(runner.RunUntil([&] { return At("CameraRig/Main Camera/Confetti1").ActiveSelf(); }, 10.0));
  // 4, 4.5 and 6 s are 240, 270 and 360 whole steps, so the tolerance can be far smaller than a
  // frame.
  EXPECT_NEAR(world.GetClock().Time() - wonAt, 4.0, 1e-3);
  EXPECT_FALSE(At("CameraRig/Main Camera/Confetti2").ActiveSelf());
  ASSERT_TRUE(runner.RunUntil([&] { return At("CameraRig/Main Camera/Confetti2").ActiveSelf(); }, 10.0));
  EXPECT_NEAR(world.GetClock().Time() - wonAt, 4.5, 1e-3);
  const std::vector<std::string> clips = Played();
  // One blast for each of the two confetti objects.
  EXPECT_EQ(std::count(clips.begin(), clips.end(), "paper_blast"), 2);
  ASSERT_TRUE(runner.RunUntil([&] { return ShownAt("Canvas/LevelCompletePage"); }, 10.0));
  EXPECT_NEAR(world.GetClock().Time() - wonAt, 6.0, 1e-3);
}

TEST_F(LevelFlow, TheCompletePageRaisesAndSavesTheProgressOnceAndCountsTheCashUp) {
  StartAt(2, 4, 1000);
  Frames(1);
  Win(); // target 300
  ASSERT_TRUE(runner.RunUntil([&] { return ShownAt("Canvas/LevelCompletePage"); }, 10.0));
  const double shownAt = world.GetClock().Time();
  // The page names the level just played, by the count before the win raised it to 5.
  EXPECT_EQ(TextAt("Canvas/LevelCompletePage/LevelText"), "Level 4");
  // The layout goes from 2 to 3, levels played from 4 to 5, and coins from 1000 to 1150.
  EXPECT_EQ(ReadSave(), (GameData{3, 5, 1150, 1, 1}));
  const auto& events = engine::audio::Recorder().Events();
  // The two checks below index back from the end of the list.
  ASSERT_GE(events.size(), 2U);
  EXPECT_EQ(events[events.size() - 2].kind, engine::AudioEvent::Kind::Stop) << "the music stops first";
  EXPECT_EQ(events[events.size() - 2].clip, "play_area");
  EXPECT_EQ(events.back().kind, engine::AudioEvent::Kind::Play);
  EXPECT_EQ(events.back().clip, "level_complete");
  EXPECT_EQ(engine::haptics::Recorder().Played().back(), engine::HapticKind::Success);

  Seconds(1.2);
  EXPECT_EQ(TextAt("Canvas/LevelCompletePage/GainedCash"), "0") << "still the designed text";
  // The count runs from about 1.2 s to 2.7 s after the page shows. At 1.95 s it is halfway, so 150
  // of the 300 is up.
  Seconds(0.75);
  EXPECT_EQ(TextAt("Canvas/LevelCompletePage/GainedCash"), "150");
  ASSERT_TRUE(runner.RunUntil([&] { return TextAt("Canvas/LevelCompletePage/GainedCash") == "300"; }, 5.0));
  EXPECT_NEAR(world.GetClock().Time() - shownAt, 2.7, 1e-3);

  Level().checkLevelStatus(); // a later decision changes nothing
  UIManager::Instance->ShowLevelFailPage();
  Seconds(10);
  EXPECT_EQ(ReadSave(), (GameData{3, 5, 1150, 1, 1})) << "raised once";
  EXPECT_FALSE(ShownAt("Canvas/LevelFailPage"));
}

TEST_F(LevelFlow, TheCompletePageCountsUpToTheCashEarnedEvenAboveTheTarget) {
  struct Case {
    std::int32_t target, earned;
  };
  // One case earns more than the target and the other has no target at all; both must end on the
  // cash earned, and in the same 2.7 s.
  for (const Case& c : {Case{300, 500}, Case{0, 100}}) {
    SCOPED_TRACE(c.earned);
    StartAt(2);
    Frames(1);
    Level().TargetCash = c.target;
    WinWith(c.earned);
    ASSERT_TRUE(runner.RunUntil([&] { return CompletePageShown(); }, 10.0));
    const double shownAt = world.GetClock().Time();
    const std::string earned = std::to_string(c.earned);
    ASSERT_TRUE(runner.RunUntil([&] { return TextAt("Canvas/LevelCompletePage/GainedCash") == earned; }, 5.0));
    EXPECT_NEAR(world.GetClock().Time() - shownAt, 2.7, 1e-3);
    // Another second shows that the count stays at its end value.
    Seconds(1);
    EXPECT_EQ(TextAt("Canvas/LevelCompletePage/GainedCash"), earned);
  }
}

TEST_F(LevelFlow, APausePressInTheFrameTheResultPageComesDueLeavesNormalSpeedAndTheNextLevelRuns) {
  struct Case {
    const char* result;
    double delay; // seconds from the result to its page
    const char* page;
    const char* button;
    const char* nextLayout;
  };
  for (const Case& c :
       {Case{"win", 6.0, "Canvas/LevelCompletePage", "Canvas/LevelCompletePage/NextLevelButton", "Level3"},
        Case{"loss", 4.0, "Canvas/LevelFailPage", "Canvas/LevelFailPage/RetryButton", "Level2"}}) {
    SCOPED_TRACE(c.result);
    world.GetClock().SetTimeScale(1.0F); // a failed case leaves no trace in the next
    StartAt(2);
    Frames(1);
    // The delay tells the cases apart: 6 s belongs to the win, 4 s to the loss.
    const bool win = c.delay > 5.0;
    if (win)
      WinWith(500);
    else
      Lose();
    const double decidedAt = world.GetClock().Time();
    // Half a step before the page is due, so rounding cannot shift the press: the first frame to
    // reach this time is the one in which the page comes due. The stage steps before the delayed
    // calls, so the pause is pressed first and the page follows in the same frame. Click runs
    // inside a frame here and presses the button directly.
    PressAt pause(decidedAt + c.delay - 0.5 / 60.0, [&] { Click("Canvas/IngamePage/PauseButton"); });
    world.AddStage(engine::StageSlot::Input, pause);
    const bool pressed = runner.RunUntil([&] { return pause.PressedFrame() != 0; }, c.delay + 1.0);
    // pause is a local and is taken out before an ASSERT can leave the test.
    world.RemoveStage(pause);
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(ShownAt(c.page)) << "the page came due in the frame of the press";
    EXPECT_FALSE(ShownAt("Canvas/PausePage"));
    // A time scale left at zero by the pause would freeze the count-up and the next level.
    EXPECT_EQ(world.GetClock().TimeScale(), 1.0F);
    if (win) {
      Seconds(3);
      EXPECT_EQ(TextAt("Canvas/LevelCompletePage/GainedCash"), "500") << "the count-up ran";
    }

    Click(c.button);
    Frames(1); // the reload happens at the end of this frame
    // A win moves on to layout 3, while a retry after a loss stays on layout 2.
    EXPECT_EQ(LevelController::Instance->Object().Name(), c.nextLayout);
    ExpectTheLevelRuns();
  }
}

TEST_F(LevelFlow, AReloadFromAPausedGameStartsTheNextLevelAtNormalSpeed) {
  StartAt(2);
  Seconds(0.7); // the pause button has popped in
  Click("Canvas/IngamePage/PauseButton");
  ASSERT_EQ(world.GetClock().TimeScale(), 0.0F);
  // Called directly while the game is paused, so the reload has to bring the time scale back from
  // zero by itself.
  Manager().NextLevelClick(); // a control may be bound to it, on any page
  Frames(1);
  EXPECT_EQ(world.GetClock().TimeScale(), 1.0F);
  EXPECT_FALSE(ShownAt("Canvas/PausePage"));
  ExpectTheLevelRuns();
}

TEST_F(LevelFlow, TheProgressCountersStopAtTheLimitInsteadOfWrapping) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t played, coins, playedAfter, coinsAfter;
  };
  // A win adds 1 level and 150 coins. From 100 below the limit the sum would overflow and is held
  // at the limit, from 150 below it lands exactly on it, and from 151 below it ends one short.
  for (const Case& c : {Case{kMax, kMax, kMax, kMax}, Case{kMax - 1, kMax - 100, kMax, kMax},
                        Case{kMax - 2, kMax - 150, kMax - 1, kMax}, Case{7, kMax - 151, 8, kMax - 1}}) {
    SCOPED_TRACE(c.played);
    StartAt(2, c.played, c.coins);
    Frames(1);
    Win();
    ASSERT_TRUE(runner.RunUntil([&] { return CompletePageShown(); }, 10.0));
    EXPECT_EQ(ReadSave(), (GameData{3, c.playedAfter, c.coinsAfter, 1, 1}));
    EXPECT_THAT(DesignLines().back(), HasSubstr("\"LevelComplete:level:" + std::to_string(c.playedAfter) + "\""));
    Click("Canvas/LevelCompletePage/NextLevelButton");
    Frames(1);
    // The next level's label comes from the saved count, so it shows the capped number too.
    EXPECT_EQ(TextAt("Canvas/IngamePage/LevelText"), "Level " + std::to_string(c.playedAfter));
  }
}

TEST_F(LevelFlow, ASecondResultChangesNothing) {
  StartAt(2);
  Frames(1);
  // Both results are forced with no frame between them; the first one stands.
  Lose();
  Win();
  UIManager::Instance->ShowLevelFailPage();
  EXPECT_TRUE(GameManager::LevelFailedBool);
  EXPECT_FALSE(GameManager::LevelCompletedBool);
  // Long enough for either page, since the fail page takes 4 s and the complete page 6 s.
  Seconds(10);
  EXPECT_TRUE(ShownAt("Canvas/LevelFailPage"));
  EXPECT_FALSE(ShownAt("Canvas/LevelCompletePage"));
  EXPECT_FALSE(At("CameraRig/Main Camera/Confetti1").ActiveSelf());
}

TEST_F(LevelFlow, ThePauseHoldsBackTheResultPage) {
  StartAt(2);
  Frames(1);
  Lose();
  Seconds(2);
  UIManager::Instance->ShowPausePage();
  Seconds(30);
  EXPECT_FALSE(ShownAt("Canvas/LevelFailPage"));
  UIManager::Instance->HidePausePage();
  EXPECT_TRUE(GameManager::GameRunning) << "closing the pause page sets play running again";
  // 2 s ran before the pause, so this reaches 3.9 s of the 4 s delay, and the next 0.15 s carries
  // it to 4.05 s.
  Seconds(1.9);
  EXPECT_FALSE(ShownAt("Canvas/LevelFailPage"));
  Seconds(0.15);
  EXPECT_TRUE(ShownAt("Canvas/LevelFailPage"));
}

TEST_F(LevelFlow, WinningTheLastLayoutLoopsBackToLevelTwo) {
  // Layout 10 is the last. The layout wraps to 2, not 1, while the count of levels played goes on
  // to 11.
  StartAt(10, 10, 0);
  Frames(1);
  Win();
  ASSERT_TRUE(runner.RunUntil([&] { return ShownAt("Canvas/LevelCompletePage"); }, 10.0));
  EXPECT_TRUE(log.Contains("Levels Looping"));
  EXPECT_EQ(ReadSave(), (GameData{2, 11, 150, 1, 1}));

  Click("Canvas/LevelCompletePage/NextLevelButton");
  Frames(1);
  EXPECT_EQ(LevelController::Instance->Object().Name(), "Level2");
  EXPECT_EQ(TextAt("Canvas/IngamePage/LevelText"), "Level 11");
}

TEST_F(LevelFlow, RetryAndRestartReplayTheLevelWithTheProgressUnchanged) {
  StartAt(2, 4, 500);
  Frames(1);
  Lose();
  ASSERT_TRUE(runner.RunUntil([&] { return ShownAt("Canvas/LevelFailPage"); }, 10.0));
  Click("Canvas/LevelFailPage/RetryButton");
  // The first frame ends with the reload and the second is the new level's first, which clears the
  // old result.
  Frames(2);
  EXPECT_EQ(LevelController::Instance->Object().Name(), "Level2");
  EXPECT_EQ(TextAt("Canvas/IngamePage/LevelText"), "Level 4");
  EXPECT_EQ(ReadSave(), (GameData{2, 4, 500, 1, 1}));
  EXPECT_FALSE(GameManager::LevelFailedBool) << "the new level's first frame resets the result";
}

TEST_F(LevelFlow, ClassWideFlagsSurviveAReloadUntilTheNewLevelsFirstFrame) {
  StartAt(2);
  Frames(1);
  Lose();
  // Called between frames, this is a request; the scene changes at the end of the next frame.
  world.ReloadScene();
  Frames(1); // the reload happens at the end of this frame
  EXPECT_TRUE(GameManager::RunTimer) << "the new level started its timer";
  // Static flags are not touched by the reload itself, so code that reads the result before the
  // new level's first frame still sees the old one.
  EXPECT_TRUE(GameManager::LevelFailedBool) << "still the old result";
  Frames(1);
  EXPECT_FALSE(GameManager::LevelFailedBool) << "cleared by the new level's first frame";
}

} // namespace
} // namespace game::testing
