#pragma once
// CameraScript: the player's view over the shop floor. One finger drags the
// camera along its parent's x and z (the world's, for a camera with no parent)
// inside MinX..MaxX and MinZ..MaxZ, so a camera on a turned rig pans the box its
// rig's own axes give, wherever the rig stands; two fingers pinch the
// orthographic size between 1 and 5, keeping the floor point between the fingers
// under them. Nothing moves while GameManager::GameRunning is false.
//
// Set up: put it on the object of the scene's main camera, orthographic, and name
// that same camera in ZoomCamera. Screen points are turned into world points at
// depth 0, which only tells points apart for an orthographic projection.
//
// Per frame both gestures are absolute: the pose comes from what the camera and
// the fingers were when the gesture began, never from the frame before, so a
// dropped or doubled frame cannot drift the view. Every change of finger count
// recaptures the start, so the view never jumps when a finger lifts or lands.
//
// Limits: the bounds hold the drag only; a pinch may leave the camera outside
// them until the next drag brings it back. Without a camera on its object, or
// (for the pinch) without a main camera or a ZoomCamera, it says so once and
// leaves that gesture alone.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Field.h"
#include "engine/input/InputState.h"
#include "engine/input/Touch.h"

namespace game {

class CameraScript : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<CameraScript>& type);

  static constexpr float kMinSize = 1.0F; // world units, the closest pinch
  static constexpr float kMaxSize = 5.0F; // world units, the widest pinch

  // A bound that is not a number is logged and put at the camera's own
  // coordinate; a minimum above its maximum is logged and the two swapped.
  void OnCreate() override;
  void OnFrame() override;

  // Began, moved or stationary.
  static bool IsTouching(const engine::Touch& touch);
  // Distance of the first pair over that of the old pair (screen points); 1 when
  // either distance is 0, so fingers landing on one point do not divide by zero.
  static float GetScaleFactor(glm::vec2 position1, glm::vec2 position2, glm::vec2 oldPosition1, glm::vec2 oldPosition2);

  // The drag's rectangle: the camera's local position, in its parent's axes and
  // world units.
  float MinX = 0.0F;
  float MaxX = 0.0F;
  float MinZ = 0.0F;
  float MaxZ = 0.0F;
  float panSpeed = 1500.0F;                  // kept for the scene; the gestures do not read it
  engine::Handle<engine::Camera> ZoomCamera; // takes the pinched size

private:
  void OneFinger(const engine::InputState& input, engine::Camera& own);
  void TwoFingers(const engine::InputState& input, engine::Camera& own);
  engine::Camera* OwnCamera();
  // A world point in the axes of the camera's parent (the world's, without one).
  glm::vec3 ParentPoint(const glm::vec3& world) const;
  void CheckBounds(const char* minName, float& min, const char* maxName, float& max, float own);

  bool drag = false;
  bool zoom = false;
  glm::vec3 initialTouchPosition{0.0F};      // pixels, z 0
  glm::vec3 initialCameraPosition{0.0F};     // world, as the pinch began
  glm::vec3 initialDragPosition{0.0F};       // local, as the drag began
  glm::vec3 initialTouch0Position{0.0F};     // pixels, z 0
  glm::vec3 initialTouch1Position{0.0F};     // pixels, z 0
  glm::vec3 initialMidPointScreen{0.0F};     // pixels, z 0
  float initialOrthographicSize = 0.0F;      // world units
  [[maybe_unused]] float ScorllSpeed = 5.0F; // kept as the scene had it; nothing reads it

  bool reportedNoOwnCamera_ = false;
  bool reportedNoPinchCamera_ = false;
};

} // namespace game
