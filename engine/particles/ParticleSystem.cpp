/*
 * Simulates a bounded pool of particles, stored in the object's local space or in world space as
 * space_ says. OnCreate passes the scene's values through checks and sizes the pool, which must
 * happen before anything is emitted. Each OnFrame then emits what the rate owes, moves the live
 * particles and removes the expired ones. Emit and SetParticles both stop at MaxParticles, so they
 * stay within the capacity that Reserve set aside.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleSystem);

namespace {

constexpr float kSafeLifetime = 5.0F;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& type) {
  type.Name("ParticleSystem");
  type.Field<&ParticleSystem::StartLifetime>("StartLifetime");
  type.Field<&ParticleSystem::StartVelocity>("StartVelocity");
  type.Field<&ParticleSystem::MaxParticles>("MaxParticles");
  type.Field<&ParticleSystem::RateOverTime>("RateOverTime");
  type.Field<&ParticleSystem::WorldSpace>("WorldSpace");
  type.Field<&ParticleSystem::PlayOnAwake>("PlayOnAwake");
  type.Method<&ParticleSystem::Play>("Play");
  type.Method<&ParticleSystem::Stop>("Stop");
  type.Method<&ParticleSystem::Clear>("Clear");
}

void ParticleSystem::OnCreate() {
  SetStartLifetime(StartLifetime);
  SetMaxParticles(MaxParticles);
  if (!Finite(StartVelocity)) {
    log::Error(fmt::format("particles: '{}' has a StartVelocity that is not a number; it is 0", Object().Name()));
    StartVelocity = glm::vec3(0.0F);
  }
  // The negated comparison also catches NaN, which fails every comparison; infinity needs the
  // second test.
  if (!(RateOverTime >= 0.0F) || !std::isfinite(RateOverTime)) {
    log::Error(fmt::format("particles: '{}' has a RateOverTime of {}; it is 0", Object().Name(), RateOverTime));
    RateOverTime = 0.0F;
  }
  // Set directly, with no conversion of live particles. Later changes go through
  // SetSimulationSpace, since the simulation reads space_ and not the WorldSpace field.
  space_ = WorldSpace ? SimulationSpace::World : SimulationSpace::Local;
  playing_ = PlayOnAwake;
}

// NaN is refused along with zero and negatives. Live particles keep the lifetime they were emitted
// with.
void ParticleSystem::SetStartLifetime(float seconds) {
  // Infinity passes: a particle that never expires is a setting, not a fault.
  if (!(seconds > 0.0F)) {
    log::Error(
        fmt::format("particles: '{}' has a StartLifetime of {}; it is {}", Object().Name(), seconds, kSafeLifetime));
    seconds = kSafeLifetime;
  }
  StartLifetime = seconds;
}

void ParticleSystem::SetMaxParticles(std::int32_t count) {
  // A negative count must not get through: cast to an unsigned size it would become enormous.
  const std::int32_t kept = std::clamp(count, 0, kMostParticles);
  if (kept != count)
    log::Error(fmt::format("particles: '{}' has a MaxParticles of {}; it is {}", Object().Name(), count, kept));
  MaxParticles = kept;
  Reserve();
}

void ParticleSystem::Reserve() {
  const auto size = static_cast<std::size_t>(MaxParticles);
  // Trimming comes first, so that the copy below fits the new pool's reserved size.
  if (particles_.size() > size) particles_.resize(size);
  if (particles_.capacity() != size) {
    // The pool is exactly the maximum, so a frame never grows it and a smaller
    // maximum gives the memory back.
    std::vector<Particle> pool;
    pool.reserve(size);
    pool.assign(particles_.begin(), particles_.end());
    particles_.swap(pool);
  }
}

void ParticleSystem::SetSimulationSpace(SimulationSpace space) {
  // Converting twice would move the particles, so an unchanged space must leave here.
  if (space == space_) return;
  // Live particles keep their place in the world across the change.
  const SceneObject& object = Object();
  const glm::quat rotation = object.Rotation();
  const glm::vec3 origin = object.Position();
  for (Particle& particle : particles_)
    if (space == SimulationSpace::World) {
      // With the object at (10, 0, 0) turned 90 degrees about Y, local (1, 0, 0) turns to (0, 0,
      // -1) and lands at (10, 0, -1). Velocity is a direction, so it is turned but not shifted.
      particle.position = origin + rotation * particle.position;
      particle.velocity = rotation * particle.velocity;
    } else {
      const glm::quat back = glm::inverse(rotation);
      particle.position = back * (particle.position - origin);
      particle.velocity = back * particle.velocity;
    }
  space_ = space;
  WorldSpace = space == SimulationSpace::World;
}

glm::vec3 ParticleSystem::EmitOrigin() const {
  return space_ == SimulationSpace::World ? Object().Position() : glm::vec3(0.0F);
}

std::size_t ParticleSystem::Emit(std::int32_t count, const EmitParams& params) {
  if (count <= 0) return 0;
  // Unsigned subtraction: it needs the live count to be at most MaxParticles, or it wraps. With 50
  // allowed and 45 live, a request for 10 makes 5.
  const std::size_t room = static_cast<std::size_t>(MaxParticles) - particles_.size();
  const std::size_t made = std::min(static_cast<std::size_t>(count), room);
  Particle particle;
  particle.position = params.position.value_or(EmitOrigin());
  glm::vec3 velocity = StartVelocity;
  // StartVelocity follows the object's axes, so world space needs it turned; an override is used
  // as given.
  if (space_ == SimulationSpace::World) velocity = Object().Rotation() * velocity;
  particle.velocity = params.velocity.value_or(velocity);
  particle.rotation = params.rotation.value_or(0.0F);
  particle.startLifetime = StartLifetime;
  particle.remainingLifetime = StartLifetime;
  for (std::size_t i = 0; i < made; ++i) particles_.push_back(particle);
  return made;
}

void ParticleSystem::OnFrame() {
  const float dt = Time().DeltaTime();
  if (playing_ && RateOverTime > 0.0F) {
    // At 10 per second and a 0.25 second frame the debt is 2.5: two are emitted and 0.5 carries
    // over, so the next frame emits three. Particles that find no room are not owed again.
    rateDebt_ += RateOverTime * dt;
    const float whole = std::floor(rateDebt_);
    rateDebt_ -= whole;
    // Capped while still a float, because converting one too large for the integer is undefined.
    Emit(static_cast<std::int32_t>(std::min(whole, static_cast<float>(kMostParticles))));
  }
  // Particles emitted above already move and age by this frame's full step.
  if (dt <= 0.0F) return;
  for (Particle& particle : particles_) {
    particle.position += particle.velocity * dt;
    particle.remainingLifetime -= dt; // infinity stays infinity
  }
  // Order is kept: callers address particles by their slot.
  std::erase_if(particles_, [](const Particle& particle) { return !(particle.remainingLifetime > 0.0F); });
}

std::size_t ParticleSystem::GetParticles(std::span<Particle> out) const {
  const std::size_t n = std::min(out.size(), particles_.size());
  std::copy_n(particles_.begin(), n, out.begin());
  return n;
}

std::size_t ParticleSystem::SetParticles(std::span<const Particle> in) {
  // Anything in the input past the maximum is ignored.
  const std::size_t n = std::min(in.size(), static_cast<std::size_t>(MaxParticles));
  particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

glm::vec3 ParticleSystem::WorldPositionOf(const Particle& particle) const {
  if (space_ == SimulationSpace::World) return particle.position;
  const SceneObject& object = Object();
  return object.Position() + object.Rotation() * particle.position;
}

} // namespace engine
