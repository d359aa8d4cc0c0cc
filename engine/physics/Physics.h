#pragma once
// Physics: the colliders, bodies and triggers of the scene, a FrameStage at the
// Simulation slot (after navigation), and ray picking for the press dispatch.
//
//   engine::Physics physics;                                    // before the world: it outlives its colliders
//   world.AddStage(engine::StageSlot::Simulation, physics);    // after Navigation
//   if (auto hit = physics.Raycast(ray)) hit->collider->Object() ...
//
// One step (once per simulation step of the frame, World.h): colliders that follow
// their objects take their transforms, the simulation runs in fixed steps of the
// step's game time with the pending forces (a time scale of 0 holds it; game time
// left over waits for the next step), dynamic bodies write their objects back,
// then trigger entries found during the step are delivered, after the simulation
// is done, in the order they happened. A trigger entry is reported once per entry:
// leaving (or being switched off) and coming back is a new one. A handler may
// remove, hide or switch off anything; an entry whose trigger is switched off
// before its turn is dropped.
//
// A ray first brings every collider to where its object stands, so a pick made
// before the frame's step (the press dispatch runs at the Input slot) sees what
// was just moved, shown, hidden or switched off. Rays skip triggers, never hit a
// shape they start inside, and reach at most kMaxRayReach.

#include <limits>
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/camera/Ray.h"
#include "engine/core/FrameStage.h"
#include "engine/core/Handle.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

struct RaycastHit {
  Handle<Collider> collider;
  glm::vec3 point{0.0F};
  float distance = 0.0F; // world units from the ray's origin
};

class Physics final : public FrameStage {
public:
  static constexpr float kFixedStep = 1.0F / 60.0F; // seconds
  // The most fixed steps one Step runs. The world hands a long frame over in parts
  // of one fixed step (World.h), so this only bounds a stage stepped on its own.
  static constexpr int kMaxSubSteps = 8;
  static constexpr float kMaxRayReach = 1000.0F; // world units; a longer ray is cut here

  Physics();
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  void Step(World& world) override;
  void OnSceneUnload(World& world) override;

  // The nearest enabled, non-trigger collider the ray meets within `maxDistance`,
  // with every collider where its object stands now.
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity());

  glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);

private:
  friend class Collider;
  friend class RigidBody;
  // How colliders and bodies enter and leave the simulation as they activate.
  void Attach(Collider& collider);
  void Detach(Collider& collider);
  void Rebuild(SceneObject& object); // its RigidBody came or went
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace engine
