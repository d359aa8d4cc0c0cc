#pragma once
// ParticleCoinCollectAndFollowPath: the coin particle burst. A run emits
// totalParticlesToEmit coins at a start point in bursts of emitPerCycle, each
// burst timeGapBetweenCycle after the last, lets them hang there 0.3 s, then draws
// them all onto a target point in timeToCompletePath seconds, each turning
// towards a random rotation. It runs once by itself, from its start step, between
// startingPosition and targetPosition.
//
// The bursts and the hang count game time and wait while the game stands still;
// the flight counts real time, so it ends even then. A run allocates its buffers
// once, before the flight, and reuses them every frame of it. The particles stay
// on the target afterwards (they never expire) until the system is cleared, or
// removed with the object when `destroy` is set.

#include <cstdint>
#include <span>

#include <glm/vec3.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/particles/ParticleSystem.h"

namespace game {

class ParticleCoinCollectAndFollowPath : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<ParticleCoinCollectAndFollowPath>& type);

  engine::Handle<engine::Camera> particleCamera; // kept for the scene; nothing reads it
  bool destroy = false;                          // remove this object when a run ends
  engine::Handle<engine::SceneObject> targetPosition;
  engine::Handle<engine::SceneObject> startingPosition;
  float timeToCompletePath = 0.9F;        // real seconds of the flight [Limit: > 0]
  std::int32_t totalParticlesToEmit = 50; // per run, and the system's maximum [Limit: >= 0]
  std::int32_t emitPerCycle = 10;         // per burst [Limit: >= 1]
  float timeGapBetweenCycle = 0.05F;      // game seconds before each burst [Limit: >= 0]
  engine::Handle<engine::ParticleSystem> ps;

  void OnCreate() override;
  void OnStart() override;

  // One run on `particlesSystem`, from `startingPos` to `targetPos` (world points).
  engine::Sequence ParticleSystemTest(engine::Handle<engine::ParticleSystem> particlesSystem, glm::vec3 startingPos,
                                      glm::vec3 targetPos);
  // A run of `ps` between two world points, hosted here.
  void DisplayParticles(glm::vec3 start, glm::vec3 end);
  // A run of `ps` between the local positions of the two points, hosted here.
  void Test();

private:
  // One frame of a run's flight at progress `p`: each live particle covers the
  // share p + s·i of its way to `targetPos` (s: this frame's game seconds / 100,
  // i: its slot) and the share p of its turn to `randomRotation[i]`.
  void UpdateParticlesEffect(engine::ParticleSystem& system, float p, glm::vec3 targetPos,
                             std::span<engine::Particle> particles, std::span<const float> randomRotation) const;
};

} // namespace game
