#pragma once
// OpenDoorScript: the shop's automatic entrance door. A customer walking into the
// trigger zone on this object opens it, and it closes 2 game seconds after the
// last customer entered, whether or not one still stands in the zone. Nothing but
// the tag "Customer" opens it: the assistant walks through unnoticed.
//
// Set up: a trigger collider on this object, sized to the doorway, and the two
// wing objects in Door1 and Door2. Customers are seen through their kinematic
// bodies (RigidBody with IsKinematic), which is what makes the trigger report them.
//
// Every frame each wing's local position closes the gap to its open or closed
// place by 5 x frame time (game seconds), at most all of it: an exponential
// approach that never quite arrives, except that a frame of 0.2 s or more puts
// the wing there at once. Local y and z are drawn to 0 with x. A wing that is not
// set is logged once and left alone; the other one moves on.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace game {

class OpenDoorScript : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<OpenDoorScript>& type);

  // Local positions of the wings; the two travels differ (11.2 and 11.7).
  static constexpr glm::vec3 kDoor1Open{10.0F, 0.0F, 0.0F};
  static constexpr glm::vec3 kDoor1Closed{-1.2F, 0.0F, 0.0F};
  static constexpr glm::vec3 kDoor2Open{-35.5F, 0.0F, 0.0F};
  static constexpr glm::vec3 kDoor2Closed{-23.8F, 0.0F, 0.0F};
  // Game seconds after the last customer entry.
  static constexpr float kCloseDelay = 2.0F;
  // Share of the remaining gap closed per second of frame time.
  static constexpr float kApproachRate = 5.0F;

  engine::Handle<engine::SceneObject> Door1;
  engine::Handle<engine::SceneObject> Door2;

  void OnTriggerEntered(engine::SceneObject& other) override;
  void OnFrame() override;
  // Called by name, kCloseDelay after the last customer entry.
  void CloseDoor();

  bool IsOpen() const { return OpenDoorNow; }

private:
  // Moves one wing; logs once (by `said`) when the wing is not set.
  void Approach(const engine::Handle<engine::SceneObject>& wing, const char* name, const glm::vec3& target,
                float factor, bool& said);

  bool OpenDoorNow = false;
  bool saidNoDoor1_ = false;
  bool saidNoDoor2_ = false;
};

} // namespace game
