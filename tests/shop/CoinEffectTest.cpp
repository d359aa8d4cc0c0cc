/*
 * Times two coin effects frame by frame: a flight of separate coin objects and a burst of
 * particles. Each test builds its effect inside a build scope, starts it, marks that moment as
 * zero and then uses RunTo to reach chosen times, counting coins or reading particles there. The
 * flight runs as a sequence on the payer, while the burst starts by itself once its object is in
 * the world. The last two tests run both effects in the real game scene, where Seconds moves time
 * on from wherever it is.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/core/Template.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/UIRect.h"
#include "game/GameManager.h"
#include "shop/CoinEffectScript.h"
#include "shop/ParticleCoinCollectAndFollowPath.h"
#include "tests/engine/EngineFixture.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

using engine::Particle;
using engine::ParticleSystem;
using engine::SceneObject;
using engine::World;
using engine::testing::Near;

// The paying customer's stand-in: a host for the flight and nothing else.
class Payer : public engine::Component {};

// Small steps, so every time below sits well between two frames.
constexpr float kStep = 0.005F;

class CoinEffectTest : public engine::testing::EngineTest {
protected:
  CoinEffectTest() : clock(world, kStep) {}

  // Runs until `seconds` after the moment the test last marked.
  void RunTo(double seconds) {
    // Turns a time since the mark into the frames still to run: RunTo(0.025) runs 5 and a
    // following RunTo(0.075) runs 10 more. The subtraction is unsigned, so times must not go
    // backwards between two marks.
    clock.RunFrames(clock.FramesIn(seconds) - framesRun_);
    framesRun_ = clock.FramesIn(seconds);
  }
  // Moves only the zero point; the clock and the world carry on undisturbed.
  void Mark() { framesRun_ = 0; }

  // Found in root order, so back() is the coin created last. The pointers hold only as long as the
  // coins do.
  std::vector<SceneObject*> Roots(std::string_view name) const {
    std::vector<SceneObject*> found;
    for (std::size_t i = 0; i < world.RootCount(); ++i)
      if (world.Root(i).Name() == name) found.push_back(&world.Root(i));
    return found;
  }

  engine::FixedStepRunner clock;

private:
  std::uint64_t framesRun_ = 0;
};

// ---- The coin flight ---------------------------------------------------------

class CoinFlightTest : public CoinEffectTest {
protected:
  // A flight with `points` start points along x at y 100, ending at (600, 1200).
  CoinEffectScript& MakeFlight(int points) {
    // The component is added before its references exist, so the scope has to stay open until
    // Positions and EndPosition are filled in.
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject("CoinEffect");
    CoinEffectScript& flight = object.AddComponent<CoinEffectScript>();
    // A bare object is enough, since the tests find coins by this name among the roots.
    flight.CoinImage = std::make_shared<const engine::Template>(
        "Coin", [](World& w) -> SceneObject& { return w.CreateObject("Coin"); });
    SceneObject& row = world.CreateObject("Positions", &object);
    // The order of these children is the order in which the coins leave.
    for (int i = 0; i < points; ++i) world.CreateObject("Point", &row).SetPosition(StartPoint(i));
    SceneObject& end = world.CreateObject("End", &object);
    end.SetPosition(kEnd);
    flight.Positions = &row;
    flight.EndPosition = &end;
    return flight;
  }

  static glm::vec3 StartPoint(int i) { return {100.0F + 50.0F * static_cast<float>(i), 100.0F, 0.0F}; }
  static constexpr glm::vec3 kEnd{600.0F, 1200.0F, 0.0F};

  // Needs MakeFlight first, because it reaches the effect through Instance. The sequence belongs
  // to the payer and not to the effect's object, so removing the payer stops it.
  Payer& StartPaying() {
    Payer& payer = world.CreateObject("Customer").AddComponent<Payer>();
    payer.StartSequence(CoinEffectScript::Instance->CoinEffect());
    Mark();
    return payer;
  }
};

TEST_F(CoinFlightTest, OneCoinLeavesEachStartPointInChildOrderEveryTwentiethOfASecondFromTheFirstOn) {
  MakeFlight(3);
  ASSERT_TRUE(CoinEffectScript::Instance);
  StartPaying();
  // Coin k leaves at 0.05 k seconds, and these times fall midway between departures, so a frame
  // more or less does not change the count.
  const struct {
    double at;
    std::size_t coins;
  } counts[] = {{0.025, 0}, {0.075, 1}, {0.125, 2}, {0.175, 3}, {1.0, 3}};
  for (const auto& row : counts) {
    RunTo(row.at);
    ASSERT_EQ(Roots("Coin").size(), row.coins) << "at " << row.at << " s";
    // Each of these samples comes 0.025 s after a departure, when the newest coin has hardly
    // moved. By 1.0 s it is well on its way, so the position is not checked there.
    if (row.at < 0.2 && row.coins > 0) {
      EXPECT_TRUE(Near(Roots("Coin").back()->Position(), StartPoint(static_cast<int>(row.coins) - 1), 1.0F))
          << "the newest coin at " << row.at << " s";
    }
  }
}

TEST_F(CoinFlightTest, EachCoinFliesBackFirstThenOntoTheEndPointInOneAndAHalfSecondsAndGoesHalfASecondLater) {
  MakeFlight(2);
  StartPaying();
  RunTo(0.1);
  // Used only up to 1.56 s; this coin is removed at 2.05 s and the pointer with it becomes
  // useless.
  SceneObject* first = Roots("Coin")[0];
  // Half way through its flight an ease-in-back coin is still behind its start.
  RunTo(0.05 + 0.75);
  const glm::vec3 way = kEnd - StartPoint(0);
  // The distance travelled along the straight line, as a fraction: 0 at the start, 1 at the end,
  // negative behind the start. The usual ease-in-back curve is at about -0.09 half way, inside the
  // limits below.
  const float share = glm::dot(first->Position() - StartPoint(0), way) / glm::dot(way, way);
  EXPECT_LT(share, 0.0F);
  EXPECT_GT(share, -0.2F);
  // Launched at 0.05 s, the first coin lands at 1.55 s, so it is looked at just before and just
  // after.
  RunTo(0.05 + 1.5 - 0.03);
  EXPECT_FALSE(Near(first->Position(), kEnd, 1.0F));
  RunTo(0.05 + 1.5 + 0.01);
  EXPECT_TRUE(Near(first->Position(), kEnd, 1e-3F));
  // The last of k coins lands 0.05 k + 1.5 s after the start.
  EXPECT_FALSE(Near(Roots("Coin")[1]->Position(), kEnd, 1.0F));
  RunTo(0.1 + 1.5 + 0.01);
  EXPECT_TRUE(Near(Roots("Coin")[1]->Position(), kEnd, 1e-3F));

  // A coin goes 2.0 s after its own launch: the first at 2.05 s, the second at 2.10 s.
  RunTo(0.05 + 2.0 - 0.01);
  EXPECT_EQ(Roots("Coin").size(), 2U);
  RunTo(0.05 + 2.0 + 0.01);
  EXPECT_EQ(Roots("Coin").size(), 1U);
  RunTo(0.1 + 2.0 + 0.01);
  EXPECT_THAT(Roots("Coin"), ::testing::IsEmpty());
  // The flight names its completion callback on the flight's own object, which has it.
  EXPECT_THAT(log.Texts(), ::testing::IsEmpty());
}

TEST_F(CoinFlightTest, ARemovedHostSendsNoMoreCoinsWhileThoseInFlightLandAndGo) {
  MakeFlight(4);
  Payer& payer = StartPaying();
  RunTo(0.125);
  // Two coins have left by now, at 0.05 and 0.10 s, and the third would leave at 0.15 s. The coins
  // do not depend on the payer for the rest of their way.
  world.Remove(payer.Object());
  RunTo(1.0);
  EXPECT_EQ(Roots("Coin").size(), 2U);
  RunTo(0.1 + 2.0 + 0.01);
  EXPECT_THAT(Roots("Coin"), ::testing::IsEmpty());
}

TEST_F(CoinFlightTest, NoStartPointsEndTheFlightAtOnceWithNoCoin) {
  MakeFlight(0);
  // Taken before the start, so an equal count afterwards means the sequence ended inside
  // StartSequence itself, without waiting for a frame.
  const std::size_t before = engine::Sequence::LiveFrames();
  StartPaying();
  EXPECT_EQ(engine::Sequence::LiveFrames(), before);
  RunTo(1.0);
  EXPECT_THAT(Roots("Coin"), ::testing::IsEmpty());
}

TEST_F(CoinFlightTest, PaymentsCloseTogetherEachSendTheirOwnCoins) {
  MakeFlight(3);
  StartPaying();
  RunTo(0.1);
  StartPaying();
  RunTo(0.2);
  // This is 0.2 s after the second payment and 0.3 s after the first: all six have left and none
  // is old enough to go. A new payment neither restarts nor delays the earlier one.
  EXPECT_EQ(Roots("Coin").size(), 3U + 3U);
}

// ---- The coin particle burst -------------------------------------------------

class CoinBurstTest : public CoinEffectTest {
protected:
  // The burst's particle system sits on a hidden child, as a scene would keep it.
  ParticleCoinCollectAndFollowPath&
  MakeBurst(const std::function<void(ParticleCoinCollectAndFollowPath&)>& settings = {}) {
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject("CoinBurst");
    auto& burst = object.AddComponent<ParticleCoinCollectAndFollowPath>();
    SceneObject& coins = world.CreateObject("Coins", &object);
    burst.ps = &coins.AddComponent<ParticleSystem>();
    // Hidden on purpose, so the run has to switch the child on itself before anything can show.
    coins.SetActive(false);
    world.CreateObject("From", &object).SetPosition(kFrom);
    world.CreateObject("To", &object).SetPosition(kTo);
    burst.startingPosition = object.FindChild("From");
    burst.targetPosition = object.FindChild("To");
    // Applied last but still inside the scope, so a test's settings are in place before the run
    // starts.
    if (settings) settings(burst);
    return burst;
  }

  // The first frame runs the start step; the run's first frame wait follows.
  void Begin() {
    clock.Step();
    clock.Step();
    Mark();
  }

  std::vector<Particle> Live(const ParticleCoinCollectAndFollowPath& burst) const {
    // The vector is sized first because GetParticles fills the room it is given. The result is a
    // copy, so an early snapshot can be compared with a later one.
    std::vector<Particle> out(burst.ps->ParticleCount());
    burst.ps->GetParticles(out);
    return out;
  }

  static constexpr glm::vec3 kFrom{1.0F, 2.0F, 3.0F};
  static constexpr glm::vec3 kTo{5.0F, 2.0F, -1.0F};
};

TEST_F(CoinBurstTest, ARunSetsItsSystemUpAndEmitsItsCoinsInBurstsAtTheStartPoint) {
  auto& burst = MakeBurst();
  Begin();
  ParticleSystem& system = *burst.ps;
  EXPECT_TRUE(system.Object().ActiveInScene());
  EXPECT_EQ(system.Space(), engine::SimulationSpace::World);
  EXPECT_EQ(system.StartLifetime, std::numeric_limits<float>::infinity());
  EXPECT_EQ(system.MaxParticles, 50);
  // Ten coins every 0.05 s, so the fifth and last burst comes at 0.25 s, after which the count
  // stays at 50.
  const struct {
    double at;
    std::size_t live;
  } bursts[] = {{0.025, 0}, {0.075, 10}, {0.125, 20}, {0.175, 30}, {0.225, 40}, {0.275, 50}, {0.5, 50}};
  for (const auto& row : bursts) {
    RunTo(row.at);
    EXPECT_EQ(system.ParticleCount(), row.live) << "at " << row.at << " s";
  }
  // They hang at the start point until 0.3 s after the last burst.
  for (const Particle& particle : Live(burst)) EXPECT_TRUE(Near(particle.position, kFrom));
}

TEST_F(CoinBurstTest, TheFlightDrawsEveryCoinOntoTheTargetLaterSlotsAheadTurningEachToAWholeRandomAngle) {
  // Kept after the run, since otherwise the landed coins would be gone before they could be read.
  auto& burst = MakeBurst([](auto& b) { b.destroy = false; });
  Begin();
  // The last burst at 0.25 s plus a hang of 0.3 s puts the start of the flight at 0.55 s; 0.02 s
  // is four frames more.
  RunTo(0.25 + 0.3 + 0.02); // a few frames into the flight
  std::vector<Particle> early = Live(burst);
  ASSERT_EQ(early.size(), 50U);
  const float firstWay = glm::distance(early.front().position, kTo);
  const float lastWay = glm::distance(early.back().position, kTo);
  EXPECT_LT(firstWay, glm::distance(kFrom, kTo));
  // Both coins left the same point at the same moment, so the shorter distance left means the
  // later slot flies ahead.
  EXPECT_LT(lastWay, firstWay);

  // The flight takes 0.9 s and ends at 1.45 s; the rest is margin.
  RunTo(0.25 + 0.3 + 0.9 + 0.05);
  const std::vector<Particle> landed = Live(burst);
  ASSERT_EQ(landed.size(), 50U);
  for (std::size_t i = 0; i < landed.size(); ++i) {
    EXPECT_TRUE(Near(landed[i].position, kTo)) << i;
    EXPECT_GE(landed[i].rotation, 10.0F) << i;
    EXPECT_LE(landed[i].rotation, 899.0F) << i;
    EXPECT_EQ(landed[i].rotation, std::floor(landed[i].rotation)) << i;
    // The turn goes by the flight's progress alone, so early on it had barely begun.
    EXPECT_GT(early[i].rotation, 0.0F) << i;
    // At 0.02 of 0.9 s only about 2% of the flight is over, so a quarter of the final angle is a
    // generous limit.
    EXPECT_LT(early[i].rotation, 0.25F * landed[i].rotation) << i;
  }
  // They stay there: the run leaves them alive.
  RunTo(5.0);
  EXPECT_EQ(burst.ps->ParticleCount(), 50U);
  EXPECT_TRUE(Near(Live(burst).back().position, kTo));
}

TEST_F(CoinBurstTest, ATimeScaleOfZeroHoldsTheBurstsAndTheHangButNotTheFlight) {
  {
    auto& held = MakeBurst();
    world.GetClock().SetTimeScale(0.0F);
    // Frames still run at a time scale of zero, so the run starts as usual but its first wait
    // never comes to an end.
    Begin();
    RunTo(3.0);
    EXPECT_EQ(held.ps->ParticleCount(), 0U) << "bursts wait on game time";
    world.GetClock().SetTimeScale(1.0F);
    // Three seconds passed with no game time; the 0.075 s since then cover the first wait of 0.05
    // s and not the second.
    RunTo(3.0 + 0.075);
    EXPECT_EQ(held.ps->ParticleCount(), 10U);
    world.GetClock().SetTimeScale(0.0F);
    RunTo(6.0);
    EXPECT_EQ(held.ps->ParticleCount(), 10U);
    // The first burst is cleared away, and the scale set back, so that the second half starts from
    // a running clock with only its own burst.
    world.Remove(held.Object());
    world.GetClock().SetTimeScale(1.0F);
    clock.Step();
  }
  auto& paused = MakeBurst();
  Begin();
  // All five bursts are out at 0.25 s and 0.1 s of the 0.3 s hang is used up. That leaves the 0.2
  // s added after the pause.
  RunTo(0.25 + 0.1);
  world.GetClock().SetTimeScale(0.0F);
  RunTo(3.0);
  for (const Particle& particle : Live(paused)) EXPECT_TRUE(Near(particle.position, kFrom)) << "the hang waits too";
  world.GetClock().SetTimeScale(1.0F);
  RunTo(3.0 + 0.2 + 0.02); // the rest of the hang, and the flight's first frames
  // Stopped again just after take-off: the coins can reach the target only if the flight does not
  // count game time.
  world.GetClock().SetTimeScale(0.0F);
  RunTo(3.0 + 0.2 + 0.9 + 0.05);
  ASSERT_EQ(paused.ps->ParticleCount(), 50U);
  for (const Particle& particle : Live(paused))
    EXPECT_TRUE(Near(particle.position, kTo)) << "the flight counts real time";
}

// One run's settings and what they should lead to. The times come from bursts, hang and flight: 5
// × 0.05 + 0.3 + 0.9 = 1.45 s by default. With nothing to emit the burst waits drop out, leaving
// 1.2 s, and a total of 7 is a single burst cut down from 10.
struct EndCase {
  const char* what;
  std::int32_t total;
  std::int32_t perCycle;
  bool destroy;
  double goneBy;      // seconds after Begin; 0: never
  std::size_t atOnce; // coins the first burst emits
};

TEST_F(CoinBurstTest, TheRunEndsAfterItsFlightAndRemovesItsObjectOnlyWhenAskedEvenWithNothingToEmit) {
  const std::vector<EndCase> cases = {
      {"defaults, destroy", 50, 10, true, 0.25 + 0.3 + 0.9 + 0.03, 10},
      {"defaults, kept", 50, 10, false, 0.0, 10},
      {"nothing to emit", 0, 10, true, 0.3 + 0.9 + 0.03, 0},
      {"one burst takes all", 7, 10, true, 0.05 + 0.3 + 0.9 + 0.03, 7},
  };
  for (const EndCase& row : cases) {
    auto& burst = MakeBurst([&](auto& b) {
      b.totalParticlesToEmit = row.total;
      b.emitPerCycle = row.perCycle;
      b.destroy = row.destroy;
    });
    // A handle reads null once its object is removed, which a plain pointer could not tell.
    const engine::Handle<SceneObject> object = &burst.Object();
    Begin();
    RunTo(0.075);
    EXPECT_EQ(burst.ps->ParticleCount(), row.atOnce) << row.what;
    // A kept object has no end to wait for, so it is looked at after 3 s, well past the 1.45 s its
    // run takes.
    const double end = row.goneBy > 0.0 ? row.goneBy : 3.0;
    // goneBy includes 0.03 s of margin, so this is 0.03 s before the run should end.
    RunTo(end - 0.06);
    EXPECT_TRUE(object.Get() != nullptr) << row.what << ": gone too soon";
    RunTo(end);
    EXPECT_EQ(object.Get() == nullptr, row.destroy) << row.what;
    // Kept objects are removed by hand, so that each case starts without the previous burst.
    if (SceneObject* kept = object.Get()) world.Remove(*kept);
    clock.Step();
  }
  EXPECT_THAT(log.Texts(), ::testing::IsEmpty());
}

TEST_F(CoinBurstTest, AnImpossibleSettingIsLoggedWithTheObjectsNameAndTheRunStillEnds) {
  // Each row spoils one setting and expects one message, which gives both the bad value and the
  // one used in its place.
  const struct {
    std::function<void(ParticleCoinCollectAndFollowPath&)> set;
    const char* message;
  } cases[] = {
      {[](auto& b) { b.emitPerCycle = 0; },
       "coins: the particle burst of 'CoinBurst' has an emitPerCycle of 0; it is 1"},
      {[](auto& b) { b.timeToCompletePath = 0.0F; },
       "coins: the particle burst of 'CoinBurst' has a timeToCompletePath of 0; it is 0.9"},
      {[](auto& b) { b.timeToCompletePath = std::numeric_limits<float>::quiet_NaN(); },
       "coins: the particle burst of 'CoinBurst' has a timeToCompletePath of nan; it is 0.9"},
      {[](auto& b) { b.totalParticlesToEmit = -5; },
       "coins: the particle burst of 'CoinBurst' has a totalParticlesToEmit of -5; it is 0"},
      {[](auto& b) { b.timeGapBetweenCycle = -1.0F; },
       "coins: the particle burst of 'CoinBurst' has a timeGapBetweenCycle of -1; it is 0.05"},
  };
  for (const auto& row : cases) {
    log.Clear();
    auto& burst = MakeBurst([&](auto& b) {
      // With removal asked for, the object's disappearance is the proof that the run came to its
      // end.
      b.destroy = true;
      row.set(b);
    });
    const engine::Handle<SceneObject> object = &burst.Object();
    Begin();
    // Long enough for the slowest row: emitPerCycle 0 becomes 1, so 50 coins need 50 bursts, 2.5
    // s, before the 0.3 s hang and the 0.9 s flight.
    RunTo(0.05 * 50 + 0.3 + 0.9 + 0.1);
    EXPECT_THAT(log.Texts(), ::testing::ElementsAre(row.message));
    EXPECT_TRUE(object.Get() == nullptr) << row.message;
  }
}

// ---- The effects in the game scene ---------------------------------------------

class CashEffectsInTheGame : public GameTest {
protected:
  std::vector<SceneObject*> Coins() const {
    std::vector<SceneObject*> found;
    for (std::size_t i = 0; i < world.RootCount(); ++i)
      if (world.Root(i).Name() == "Coin") found.push_back(&world.Root(i));
    return found;
  }
};

TEST_F(CashEffectsInTheGame, TheFlightSendsACoinFromEachOfItsStartPointsOntoTheHudsCashText) {
  StartLevel(2);
  ASSERT_TRUE(CoinEffectScript::Instance);
  const engine::SceneObject* points = CoinEffectScript::Instance->Positions.Get();
  ASSERT_NE(points, nullptr);
  const std::size_t count = points->ChildCount();
  ASSERT_GE(count, 1U);

  Payer& payer = world.CreateObject("Customer").AddComponent<Payer>();
  payer.StartSequence(CoinEffectScript::Instance->CoinEffect());
  // The last coin leaves at 0.05 × count and lands 1.5 s later. The first is removed at 2.05 s, so
  // all coins are there together only while the scene has fewer than ten start points.
  Seconds(0.05 * static_cast<double>(count) + 1.5 + 0.05);
  const std::vector<SceneObject*> coins = Coins();
  ASSERT_EQ(coins.size(), count);
  const auto* cash = At("Canvas/IngamePage/CashBar/CashText").GetComponent<engine::UIRect>();
  ASSERT_NE(cash, nullptr);
  // Coin positions are compared with this rectangle as they are, so both must be in the pixels of
  // a 720x1280 screen.
  const engine::UIRect::Rect rect = cash->ScreenRect(720.0F, 1280.0F);
  for (const SceneObject* coin : coins) {
    const glm::vec3 at = coin->Position();
    EXPECT_GE(at.x, rect.x);
    EXPECT_LE(at.x, rect.x + rect.width);
    EXPECT_GE(at.y, rect.y);
    EXPECT_LE(at.y, rect.y + rect.height);
  }
  // Landed coins stay for half a second; with the 0.05 s of margin above, even the last one is
  // past its time.
  Seconds(0.5);
  EXPECT_THAT(Coins(), ::testing::IsEmpty());
}

TEST_F(CashEffectsInTheGame, TheCashPilesCoinBurstWaitsForThePileToShowThenRunsOnceAndGoes) {
  StartLevel(2);
  const std::vector<ParticleCoinCollectAndFollowPath*> bursts = All<ParticleCoinCollectAndFollowPath>();
  ASSERT_EQ(bursts.size(), 1U);
  ParticleSystem* system = bursts[0]->ps.Get();
  ASSERT_NE(system, nullptr);
  engine::SceneObject* pile = GameManager::Instance->CashOnTable.Get();
  ASSERT_NE(pile, nullptr);
  // The burst must not have begun while the pile is hidden, so the whole second that follows has
  // to pass without a particle.
  ASSERT_FALSE(pile->ActiveInScene());
  Seconds(1.0);
  EXPECT_EQ(system->ParticleCount(), 0U);

  const engine::Handle<SceneObject> burst = &bursts[0]->Object();
  pile->SetActive(true);
  // By default the last burst comes at 0.25 s and the run ends at 1.45 s, so at this point all
  // coins are out and none has gone.
  Seconds(0.5);
  EXPECT_EQ(system->ParticleCount(), static_cast<std::size_t>(bursts[0]->totalParticlesToEmit));
  EXPECT_GT(system->ParticleCount(), 0U);
  Seconds(1.5);
  // Two seconds after the pile showed, the run is over and has removed its own object, so it
  // cannot play again.
  EXPECT_TRUE(burst.Get() == nullptr);
  EXPECT_THAT(All<ParticleCoinCollectAndFollowPath>(), ::testing::IsEmpty());
}

} // namespace
} // namespace game::testing
