#pragma once
// ParticleSystem: a pool of simple particles on a scene object, headless. Each
// particle has a position, a velocity, a rotation and a lifetime; every frame,
// while the component is active, positions move by velocity and lifetimes count
// down, both on game time (a time scale of 0 holds the whole simulation).
//
//   auto& ps = object.AddComponent<engine::ParticleSystem>();
//   ps.SetMaxParticles(50);
//   ps.SetStartLifetime(std::numeric_limits<float>::infinity()); // never expire
//   ps.SetSimulationSpace(SimulationSpace::World);
//   ps.Emit(10, {.position = glm::vec3(1, 2, 3)});
//   ...
//   const std::size_t n = ps.GetParticles(buffer);   // copy out, change, write back
//   ps.SetParticles(std::span(buffer).first(n));
//
// Positions are in the simulation space: relative to the object's position and
// rotation in local space (the particles travel with it; its scale is not
// applied), world coordinates in world space (they stay where they were emitted).
// The pool holds MaxParticles and is sized when that changes, never in a frame:
// emission past it is dropped, and a frame's simulation and the read and write of
// particles allocate nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class SimulationSpace : std::uint8_t { Local, World };

struct Particle {
  glm::vec3 position{0.0F};       // world units, in the simulation space
  glm::vec3 velocity{0.0F};       // world units per second, in the simulation space
  float rotation = 0.0F;          // degrees about the view axis
  float remainingLifetime = 0.0F; // seconds; infinity: never expires
  float startLifetime = 0.0F;     // seconds
};

// What one emission overrides; every setting left empty comes from the system.
struct EmitParams {
  std::optional<glm::vec3> position; // in the simulation space; none: the object's origin
  std::optional<glm::vec3> velocity; // in the simulation space; none: StartVelocity
  std::optional<float> rotation;     // degrees; none: 0
};

class ParticleSystem : public Component {
public:
  static void Describe(TypeBuilder<ParticleSystem>& type);

  // The largest pool a scene may ask for; more would take memory for nothing.
  static constexpr std::int32_t kMostParticles = 100000;

  // Scene settings, checked at creation (an impossible one is logged with the
  // object's name and replaced by the safe value given here).
  float StartLifetime = 5.0F;       // seconds [Limit: > 0; infinity allowed] safe: 5
  glm::vec3 StartVelocity{0.0F};    // world units per second along the object's axes [finite] safe: 0
  std::int32_t MaxParticles = 1000; // [Limit: 0 to kMostParticles] safe: the nearest end
  float RateOverTime = 0.0F;        // particles per second while playing [Limit: >= 0, finite] safe: 0
  bool WorldSpace = false;          // simulation space: world when set, else local
  bool PlayOnAwake = true;

  void OnCreate() override;
  void OnFrame() override;

  // Main settings at run time; an impossible value is logged and the safe one used.
  void SetStartLifetime(float seconds);
  void SetMaxParticles(std::int32_t count); // live particles past the new size are dropped, newest first
  void SetSimulationSpace(SimulationSpace space);
  SimulationSpace Space() const { return space_; }

  // Emits `count` particles at once, playing or not, up to the pool's room.
  // Returns how many were emitted.
  std::size_t Emit(std::int32_t count, const EmitParams& params = {});

  // Play starts emission over time; Stop ends it and lets the live particles live
  // out their lifetimes; Clear removes every live particle.
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  void Clear() { particles_.clear(); }
  bool IsPlaying() const { return playing_; }

  std::size_t ParticleCount() const { return particles_.size(); }
  // Copies the live particles, oldest first, into `out` as far as it has room;
  // returns how many were copied.
  std::size_t GetParticles(std::span<Particle> out) const;
  // Replaces the live particles by `in`, up to the pool's size; returns how many
  // now live. A particle written with no lifetime left goes at the next frame.
  std::size_t SetParticles(std::span<const Particle> in);

  // Where a particle stands in the world, whatever the simulation space.
  glm::vec3 WorldPositionOf(const Particle& particle) const;

private:
  void Reserve();
  glm::vec3 EmitOrigin() const;

  std::vector<Particle> particles_; // capacity is the pool: MaxParticles
  SimulationSpace space_ = SimulationSpace::Local;
  bool playing_ = false;
  float rateDebt_ = 0.0F; // part of a particle owed by emission over time
};

} // namespace engine
