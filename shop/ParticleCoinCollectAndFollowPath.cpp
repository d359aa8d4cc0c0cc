/*
 * Runs the coin burst as a sequence: OnCreate repairs the settings, then OnStart, DisplayParticles
 * or Test starts ParticleSystemTest, which emits in bursts, waits, and calls UpdateParticlesEffect
 * once per frame of the flight while the system exists. The run relies on the repaired settings,
 * so the division by timeToCompletePath and the emission loop carry no tests of their own. The
 * particle system is looked up through its handle again after each wait, as it may vanish in
 * between.
 */
#include "shop/ParticleCoinCollectAndFollowPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ParticleCoinCollectAndFollowPath);

namespace {

constexpr float kHang = 0.3F; // game seconds the emitted coins hang at the start point

} // namespace

void ParticleCoinCollectAndFollowPath::Describe(engine::TypeBuilder<ParticleCoinCollectAndFollowPath>& type) {
  type.Name("ParticleCoinCollectAndFollowPath");
  type.Field<&ParticleCoinCollectAndFollowPath::particleCamera>("particleCamera");
  type.Field<&ParticleCoinCollectAndFollowPath::destroy>("destroy");
  type.Field<&ParticleCoinCollectAndFollowPath::targetPosition>("targetPosition");
  type.Field<&ParticleCoinCollectAndFollowPath::startingPosition>("startingPosition");
  type.Field<&ParticleCoinCollectAndFollowPath::timeToCompletePath>("timeToCompletePath");
  type.Field<&ParticleCoinCollectAndFollowPath::totalParticlesToEmit>("totalParticlesToEmit");
  type.Field<&ParticleCoinCollectAndFollowPath::emitPerCycle>("emitPerCycle");
  type.Field<&ParticleCoinCollectAndFollowPath::timeGapBetweenCycle>("timeGapBetweenCycle");
  type.Field<&ParticleCoinCollectAndFollowPath::ps>("ps");
  type.Method<&ParticleCoinCollectAndFollowPath::Test>("Test");
}

void ParticleCoinCollectAndFollowPath::OnCreate() {
  const std::string& name = Object().Name();
  // Written as a negated comparison so that NaN fails too; isfinite then rejects infinity, which
  // would make the flight rate 0 and the flight endless.
  if (!(timeToCompletePath > 0.0F) || !std::isfinite(timeToCompletePath)) {
    engine::log::Error(fmt::format("coins: the particle burst of '{}' has a timeToCompletePath of {}; it is 0.9", name,
                                   timeToCompletePath));
    timeToCompletePath = 0.9F;
  }
  if (totalParticlesToEmit < 0 || totalParticlesToEmit > engine::ParticleSystem::kMostParticles) {
    const std::int32_t kept = std::clamp(totalParticlesToEmit, 0, engine::ParticleSystem::kMostParticles);
    engine::log::Error(fmt::format("coins: the particle burst of '{}' has a totalParticlesToEmit of {}; it is {}", name,
                                   totalParticlesToEmit, kept));
    totalParticlesToEmit = kept;
  }
  // At least 1, or the emission loop would never count down to its end.
  if (emitPerCycle < 1) {
    engine::log::Error(
        fmt::format("coins: the particle burst of '{}' has an emitPerCycle of {}; it is 1", name, emitPerCycle));
    emitPerCycle = 1;
  }
  if (!(timeGapBetweenCycle >= 0.0F) || !std::isfinite(timeGapBetweenCycle)) {
    engine::log::Error(fmt::format("coins: the particle burst of '{}' has a timeGapBetweenCycle of {}; it is 0.05",
                                   name, timeGapBetweenCycle));
    timeGapBetweenCycle = 0.05F;
  }
}

void ParticleCoinCollectAndFollowPath::OnStart() {
  const engine::SceneObject* start = startingPosition.Get();
  const engine::SceneObject* target = targetPosition.Get();
  if (start == nullptr || target == nullptr) {
    engine::log::Error(fmt::format("coins: the particle burst of '{}' has no {}; it does not run", Object().Name(),
                                   start == nullptr ? "startingPosition" : "targetPosition"));
    return;
  }
  StartSequence(ParticleSystemTest(ps, start->Position(), target->Position()));
}

void ParticleCoinCollectAndFollowPath::DisplayParticles(glm::vec3 start, glm::vec3 end) {
  StartSequence(ParticleSystemTest(ps, start, end));
}

void ParticleCoinCollectAndFollowPath::Test() {
  const engine::SceneObject* start = startingPosition.Get();
  const engine::SceneObject* target = targetPosition.Get();
  if (start == nullptr || target == nullptr) return;
  StartSequence(ParticleSystemTest(ps, start->LocalPosition(), target->LocalPosition()));
}

engine::Sequence
ParticleCoinCollectAndFollowPath::ParticleSystemTest(engine::Handle<engine::ParticleSystem> particlesSystem,
                                                     glm::vec3 startingPos, glm::vec3 targetPos) {
  // The run lives on this component, so `this` outlives it; the system may not.
  if (engine::ParticleSystem* system = particlesSystem.Get()) {
    system->Object().SetActive(true);
    // The coins must outlast the bursts, the hang and the flight, so no lifetime may run out on
    // the way.
    system->SetStartLifetime(std::numeric_limits<float>::infinity());
    system->SetSimulationSpace(engine::SimulationSpace::World);
    system->SetMaxParticles(totalParticlesToEmit);
  } else {
    engine::log::Error(
        fmt::format("coins: the particle burst of '{}' has no particle system; nothing shows", Object().Name()));
  }
  co_await engine::NextFrame();

  std::int32_t totalToEmit = totalParticlesToEmit;
  const engine::EmitParams emission{.position = startingPos};
  while (totalToEmit > 0) {
    co_await engine::WaitSeconds(timeGapBetweenCycle);
    // The last burst takes the remainder: a total of 25 with 10 per cycle emits 10, 10 and 5.
    const std::int32_t n = std::min(emitPerCycle, totalToEmit);
    if (engine::ParticleSystem* system = particlesSystem.Get()) system->Emit(n, emission);
    // Counted down even when the system is gone, so the run still reaches its end and the optional
    // removal.
    totalToEmit -= n;
  }

  const auto slots = static_cast<std::size_t>(totalParticlesToEmit);
  std::vector<engine::Particle> particles(slots);
  std::vector<float> randomRotation(slots);
  co_await engine::WaitSeconds(kHang);

  for (float& rotation : randomRotation) rotation = static_cast<float>(engine::Random::Range(10, 900));
  float totalTime = 0.0F;
  const float rate = 1.0F / timeToCompletePath;
  // Progress grows by real time over timeToCompletePath: at 0.9 s, a frame of 0.018 s adds 0.02.
  // The loop ends only once progress exceeds 1, so the last update runs with a share clamped to 1
  // and puts the live coins on the target.
  do {
    totalTime += Time().RealDeltaTime() * rate;
    if (engine::ParticleSystem* system = particlesSystem.Get())
      UpdateParticlesEffect(*system, totalTime, targetPos, particles, randomRotation);
    co_await engine::NextFrame();
  } while (totalTime <= 1.0F);
  co_await engine::NextFrame();

  if (destroy) GetWorld().Remove(Object());
}

void ParticleCoinCollectAndFollowPath::UpdateParticlesEffect(engine::ParticleSystem& system, float p,
                                                             glm::vec3 targetPos, std::span<engine::Particle> particles,
                                                             std::span<const float> randomRotation) const {
  // Only this many leading slots hold current data; the rest of the buffer may be left from
  // earlier frames and is neither moved nor written back.
  const std::size_t live = system.GetParticles(particles);
  const float s = Time().DeltaTime() / 100.0F;
  const float turn = std::clamp(p, 0.0F, 1.0F);
  for (std::size_t i = 0; i < live; ++i) {
    // Later slots run slightly ahead: with a frame of 0.02 game seconds s is 0.0002, so slot 40
    // gains 0.008. With game time stopped s is 0 and all take the share p.
    const float way = std::clamp(p + s * static_cast<float>(i), 0.0F, 1.0F);
    engine::Particle& particle = particles[i];
    // The share applies to what is left, not to the full path, so steps compound: shares of 0.1
    // then 0.2 leave 0.9 x 0.8 = 0.72 of the distance.
    particle.position = glm::mix(particle.position, targetPos, way);
    particle.rotation = particle.rotation + (randomRotation[i] - particle.rotation) * turn;
  }
  system.SetParticles(particles.first(live));
}

} // namespace game
