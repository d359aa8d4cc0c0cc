/*
 * Steps particle systems through a small world and checks their pool: how many particles an
 * emission adds, how they move and expire, in which space they are kept, and how settings that
 * make no sense are replaced. MakeSystem writes the settings before the component's creation step;
 * a test then emits, advances time with Frames at 60 frames a second, and copies the pool out with
 * Read. Particles come out oldest first, and the tests rely on that order when they index the
 * copy.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gmock/gmock.h>

#include "engine/particles/ParticleSystem.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

class ParticleSystemTest : public EngineTest {
protected:
  // A system whose scene settings `settings` writes before its creation step reads them.
  ParticleSystem& MakeSystem(const std::function<void(ParticleSystem&)>& settings = {},
                             glm::vec3 position = glm::vec3(0.0F)) {
    // Stays open until the return, so the creation step waits until `settings` has run; closed
    // earlier, that step could read the defaults.
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject("Sparks");
    object.SetPosition(position);
    ParticleSystem& system = object.AddComponent<ParticleSystem>();
    if (settings) settings(system);
    return system;
  }

  // Copies at most `room` particles and shrinks the result to the number copied, so a larger pool
  // would come back cut off at its oldest 64 unless more room is given.
  std::vector<Particle> Read(const ParticleSystem& system, std::size_t room = 64) {
    std::vector<Particle> out(room);
    out.resize(system.GetParticles(out));
    return out;
  }
};

// `emits` and `emitted` run side by side and must be equally long, because one index reads both.
struct EmitCase {
  std::int32_t max;
  std::vector<std::int32_t> emits;
  std::vector<std::size_t> emitted; // what each call returns
};

TEST_F(ParticleSystemTest, EmissionAddsTheCountUpToTheMaximumAndDropsTheRest) {
  // In the second row the pool of 50 holds 30 after the first call, so the second adds 20 of its
  // 30. In the last, -4 and 0 add nothing and take nothing away, and the 2 after them still
  // arrive. A maximum of 0 is a valid pool that holds nothing.
  const std::vector<EmitCase> cases = {
      {50, {10}, {10}}, {50, {30, 30}, {30, 20}}, {5, {10}, {5}},
      {0, {3}, {0}},    {10, {10, 1}, {10, 0}},   {10, {-4, 0, 2}, {0, 0, 2}},
  };
  for (const EmitCase& row : cases) {
    ParticleSystem& system = MakeSystem([&](ParticleSystem& s) { s.MaxParticles = row.max; });
    std::size_t total = 0;
    for (std::size_t i = 0; i < row.emits.size(); ++i) {
      EXPECT_EQ(system.Emit(row.emits[i]), row.emitted[i]) << "max " << row.max << ", emit " << i;
      total += row.emitted[i];
    }
    // No frame has run since the calls, so nothing can have expired and the count must equal what
    // they returned.
    EXPECT_EQ(system.ParticleCount(), total) << "max " << row.max;
    // Takes this row's system out before the next is made, so that they do not pile up in the
    // shared world.
    world.Remove(system.Object());
    Frames(1);
  }
}

TEST_F(ParticleSystemTest, AnEmissionStandsAtItsPositionOverrideOrElseAtTheObjectsOrigin) {
  ParticleSystem& local = MakeSystem({}, {4, 0, 0});
  ParticleSystem& fixed = MakeSystem([](ParticleSystem& s) { s.WorldSpace = true; }, {4, 0, 0});
  for (ParticleSystem* system : {&local, &fixed}) {
    system->Emit(1);
    system->Emit(2, {.position = glm::vec3(1, 2, 3)});
  }
  // Positions are read raw, each in its own system's space: the object's origin is 0 in the local
  // one and (4, 0, 0) in the world one. An override is taken as given in that space, so it reads
  // (1, 2, 3) in both, with no offset from the object.
  const std::vector<Particle> l = Read(local);
  const std::vector<Particle> w = Read(fixed);
  ASSERT_EQ(l.size(), 3U);
  ASSERT_EQ(w.size(), 3U);
  EXPECT_TRUE(Near(l[0].position, {0, 0, 0}));
  EXPECT_TRUE(Near(w[0].position, {4, 0, 0}));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(Near(l[i].position, {1, 2, 3}));
    EXPECT_TRUE(Near(w[i].position, {1, 2, 3}));
  }
}

TEST_F(ParticleSystemTest, ParticlesMoveByTheirVelocityAndExpireWhenTheirLifetimeRunsOut) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
    s.StartLifetime = 1.0F;
    s.StartVelocity = {2, 0, 0};
  });
  system.Emit(3);
  Frames(30); // 0.5 s
  std::vector<Particle> live = Read(system);
  ASSERT_EQ(live.size(), 3U);
  // 2 units a second for 0.5 s; the tolerance allows for the rounding of 30 added steps.
  EXPECT_TRUE(Near(live[0].position, {1, 0, 0}, 1e-3F));
  EXPECT_NEAR(live[0].remainingLifetime, 0.5F, 1e-3F);
  EXPECT_FLOAT_EQ(live[0].startLifetime, 1.0F);
  // The counts are taken at 54 and 66 frames, 0.1 s to either side of the 1 s lifetime, so
  // rounding cannot tip the result.
  Frames(24); // 0.9 s
  EXPECT_EQ(system.ParticleCount(), 3U);
  Frames(12); // 1.1 s
  EXPECT_EQ(system.ParticleCount(), 0U);
}

TEST_F(ParticleSystemTest, AnInfiniteLifetimeNeverExpires) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) { s.StartLifetime = 1.0F; });
  // Replaces the finite lifetime after creation, so the setter is tried as well as the value.
  system.SetStartLifetime(kInfinity);
  system.Emit(2);
  // At one second a frame, the 10000 frames below make about 2.8 hours.
  FixedStepRunner hours(world, 1.0F);
  hours.RunFrames(10000);
  ASSERT_EQ(system.ParticleCount(), 2U);
  // Infinity less a finite step is still infinity, so exact equality holds however many frames
  // have run.
  EXPECT_EQ(Read(system)[0].remainingLifetime, kInfinity);
  // An infinite lifetime is a valid setting and is not reported, whereas an infinite RateOverTime
  // is.
  EXPECT_THAT(log.Texts(), ::testing::IsEmpty());
}

TEST_F(ParticleSystemTest, LocalParticlesTravelWithTheirObjectWhileWorldOnesStayWhereTheyWereEmitted) {
  ParticleSystem& local = MakeSystem({}, {10, 0, 0});
  ParticleSystem& fixed = MakeSystem([](ParticleSystem& s) { s.WorldSpace = true; }, {10, 0, 0});
  EXPECT_EQ(local.Space(), SimulationSpace::Local);
  EXPECT_EQ(fixed.Space(), SimulationSpace::World);
  local.Emit(1);
  fixed.Emit(1);
  // Both objects move after the emission, so only a particle kept relative to its object can
  // follow.
  local.Object().SetPosition({20, 0, 5});
  fixed.Object().SetPosition({20, 0, 5});
  Frames(1);
  EXPECT_TRUE(Near(local.WorldPositionOf(Read(local)[0]), {20, 0, 5}));
  EXPECT_TRUE(Near(fixed.WorldPositionOf(Read(fixed)[0]), {10, 0, 0}));
  EXPECT_TRUE(Near(Read(fixed)[0].position, {10, 0, 0}));

  // A change of space keeps every live particle where it stands in the world.
  local.SetSimulationSpace(SimulationSpace::World);
  // The stored position is rewritten, from 0 relative to the object to the place in the world
  // where that stood.
  EXPECT_TRUE(Near(Read(local)[0].position, {20, 0, 5}));
  fixed.SetSimulationSpace(SimulationSpace::Local);
  // (10, 0, 0) seen from an object at (20, 0, 5).
  EXPECT_TRUE(Near(Read(fixed)[0].position, {-10, 0, -5}));
}

TEST_F(ParticleSystemTest, ParticlesReadIntoABufferAndWrittenBackKeepTheirChangesAndOrder) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
    s.MaxParticles = 4;
    s.StartLifetime = kInfinity;
  });
  system.Emit(3);

  // Larger than the pool's three particles, to show that the returned count, not the buffer's
  // size, says how many were read.
  std::vector<Particle> buffer(5);
  ASSERT_EQ(system.GetParticles(buffer), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    buffer[i].position = glm::vec3(static_cast<float>(i), 1, 0);
    // Gives each particle a number to be known by, so that the checks below can prove the order as
    // well as the values.
    buffer[i].rotation = 100.0F + static_cast<float>(i);
  }
  EXPECT_EQ(system.SetParticles(std::span(buffer).first(3)), 3U);
  Frames(1);
  const std::vector<Particle> back = Read(system);
  ASSERT_EQ(back.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Near(back[i].position, {static_cast<float>(i), 1, 0})) << i;
    EXPECT_FLOAT_EQ(back[i].rotation, 100.0F + static_cast<float>(i)) << i;
  }

  // A short buffer takes the oldest; a write past the pool keeps what fits.
  std::vector<Particle> two(2);
  EXPECT_EQ(system.GetParticles(two), 2U);
  EXPECT_FLOAT_EQ(two[1].rotation, 101.0F);
  // Five are offered to a pool of 4. The live count follows the write and grows from 3 to 4
  // without an emission.
  EXPECT_EQ(system.SetParticles(buffer), 4U);
  EXPECT_EQ(system.ParticleCount(), 4U);
}

TEST_F(ParticleSystemTest, ASmallerMaximumKeepsTheOldestParticlesAndALargerOneMakesRoom) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) { s.MaxParticles = 5; });
  // The rotation marks the age: 0 is the oldest, 4 the newest.
  for (int i = 0; i < 5; ++i) system.Emit(1, {.rotation = static_cast<float>(i)});
  system.SetMaxParticles(2);
  const std::vector<Particle> kept = Read(system);
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_FLOAT_EQ(kept[0].rotation, 0.0F);
  EXPECT_FLOAT_EQ(kept[1].rotation, 1.0F);
  system.SetMaxParticles(4);
  // Two survivors in a pool of 4 leave room for two of the five.
  EXPECT_EQ(system.Emit(5), 2U);
}

TEST_F(ParticleSystemTest, ATimeScaleOfZeroHoldsTheSimulation) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
    s.StartLifetime = 0.5F;
    s.StartVelocity = {0, 1, 0};
  });
  system.Emit(1);
  world.GetClock().SetTimeScale(0.0F);
  // 120 frames are 2 s, four times the lifetime, so a particle that aged while time stood still
  // would be gone.
  Frames(120);
  ASSERT_EQ(system.ParticleCount(), 1U);
  EXPECT_TRUE(Near(Read(system)[0].position, {0, 0, 0}));
  world.GetClock().SetTimeScale(1.0F);
  Frames(12);
  // Only the last 12 frames count: 0.2 s at 1 unit a second.
  EXPECT_TRUE(Near(Read(system)[0].position, {0, 0.2F, 0}, 1e-3F));
}

TEST_F(ParticleSystemTest, PlayEmitsOverTimeStopEndsItAndClearEmptiesThePool) {
  ParticleSystem& system = MakeSystem([](ParticleSystem& s) {
    s.RateOverTime = 30.0F;
    s.PlayOnAwake = false;
  });
  // With PlayOnAwake off, a rate alone must emit nothing before Play.
  Frames(60);
  EXPECT_EQ(system.ParticleCount(), 0U);
  system.Play();
  Frames(60);
  // 30 a second for one second, give or take the one that falls on either end.
  EXPECT_NEAR(static_cast<double>(system.ParticleCount()), 30.0, 1.0);
  system.Stop();
  // Stop ends the emission but leaves the live particles, whose default lifetime of 5 s outlasts
  // this test.
  const std::size_t stopped = system.ParticleCount();
  Frames(60);
  EXPECT_EQ(system.ParticleCount(), stopped);
  system.Clear();
  EXPECT_EQ(system.ParticleCount(), 0U);
}

// `what` serves twice, as the label of a failure and as the text expected in the log after "has a
// ", so its wording must match the logged line.
struct BadSetting {
  const char* what;
  std::function<void(ParticleSystem&)> set;
  std::function<bool(const ParticleSystem&)> safe;
};

TEST_F(ParticleSystemTest, AnImpossibleSettingIsLoggedOnceWithTheObjectsNameAndASafeValueUsed) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The replacement depends on the setting: a bad lifetime falls back to 5, a negative maximum to
  // 0, one that is too large to kMostParticles, and a bad rate or velocity to 0.
  const std::vector<BadSetting> cases = {
      {"StartLifetime of -1", [](ParticleSystem& s) { s.StartLifetime = -1.0F; },
       [](const ParticleSystem& s) { return s.StartLifetime == 5.0F; }},
      {"StartLifetime of 0", [](ParticleSystem& s) { s.StartLifetime = 0.0F; },
       [](const ParticleSystem& s) { return s.StartLifetime == 5.0F; }},
      {"StartLifetime of nan", [&](ParticleSystem& s) { s.StartLifetime = nan; },
       [](const ParticleSystem& s) { return s.StartLifetime == 5.0F; }},
      {"MaxParticles of -3", [](ParticleSystem& s) { s.MaxParticles = -3; },
       [](const ParticleSystem& s) { return s.MaxParticles == 0; }},
      {"MaxParticles of 1000000000", [](ParticleSystem& s) { s.MaxParticles = 1000000000; },
       [](const ParticleSystem& s) { return s.MaxParticles == ParticleSystem::kMostParticles; }},
      {"RateOverTime of -2", [](ParticleSystem& s) { s.RateOverTime = -2.0F; },
       [](const ParticleSystem& s) { return s.RateOverTime == 0.0F; }},
      {"RateOverTime of inf", [](ParticleSystem& s) { s.RateOverTime = kInfinity; },
       [](const ParticleSystem& s) { return s.RateOverTime == 0.0F; }},
      {"StartVelocity that is not a number",
       [&](ParticleSystem& s) {
         s.StartVelocity = {0, nan, 0};
       },
       [](const ParticleSystem& s) { return s.StartVelocity == glm::vec3(0.0F); }},
  };
  for (const BadSetting& row : cases) {
    log.Clear();
    ParticleSystem& system = MakeSystem(row.set);
    // Several frames, so that a system complaining on each of them would log more than the one
    // line allowed.
    Frames(3);
    EXPECT_TRUE(row.safe(system)) << row.what;
    // Stops the test on a wrong count, since the next line reads the first entry.
    ASSERT_EQ(log.Texts().size(), 1U) << row.what;
    EXPECT_THAT(log.Texts()[0], ::testing::HasSubstr(std::string("particles: 'Sparks' has a ") + row.what)) << row.what;
    world.Remove(system.Object());
    Frames(1);
  }
}

} // namespace
} // namespace engine::testing
