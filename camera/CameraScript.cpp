/*
 * Offers the touches of each frame to the drag and then to the pinch, which tell by finger count
 * whether it is their turn. The flags drag and zoom say that a gesture's start has been captured:
 * its first frame only stores positions and moves nothing, and later frames work from those. The
 * drag works in the parent's axes, where the bounds apply, and the pinch in world coordinates.
 * Bounds are repaired once, at creation, before a drag can clamp to them.
 */
#include "camera/CameraScript.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "camera/FrameInput.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "game/GameManager.h"

namespace game {
namespace {

// A size that is not a number gives the widest view, from which the player can
// pinch back in.
float ClampSize(float size) {
  // std::clamp would hand a NaN back unchanged. Infinities of either sign end here too.
  if (!std::isfinite(size)) return CameraScript::kMaxSize;
  return std::clamp(size, CameraScript::kMinSize, CameraScript::kMaxSize);
}

} // namespace

ENGINE_REGISTER_COMPONENT(CameraScript);

void CameraScript::Describe(engine::TypeBuilder<CameraScript>& type) {
  type.Name("CameraScript");
  type.Field<&CameraScript::MinX>("MinX");
  type.Field<&CameraScript::MaxX>("MaxX");
  type.Field<&CameraScript::MinZ>("MinZ");
  type.Field<&CameraScript::MaxZ>("MaxZ");
  type.Field<&CameraScript::panSpeed>("panSpeed");
  type.Field<&CameraScript::ZoomCamera>("ZoomCamera");
}

void CameraScript::OnCreate() {
  const glm::vec3 own = Object().LocalPosition();
  CheckBounds("MinX", MinX, "MaxX", MaxX, own.x);
  CheckBounds("MinZ", MinZ, "MaxZ", MaxZ, own.z);
}

void CameraScript::CheckBounds(const char* minName, float& min, const char* maxName, float& max, float own) {
  // Both bounds are made finite before they are compared, because a comparison with NaN is false
  // and would lead to a pointless swap. The pairs hold pointers, so the repair reaches the fields
  // themselves.
  for (auto [name, bound] : {std::pair{minName, &min}, std::pair{maxName, &max}}) {
    if (std::isfinite(*bound)) continue;
    engine::log::Error(fmt::format("CameraScript on '{}': {} is {}, not a number; it is put at the camera's {}",
                                   Object().Name(), name, *bound, own));
    *bound = own;
  }
  // std::clamp needs a minimum not above its maximum. The repair above can itself upset the order:
  // with MinX not a number, MaxX 4 and the camera at 6, MinX becomes 6 and the swap gives 4 to 6.
  if (min <= max) return;
  engine::log::Error(fmt::format("CameraScript on '{}': {} {} is above {} {}; the two are swapped", Object().Name(),
                                 minName, min, maxName, max));
  std::swap(min, max);
}

bool CameraScript::IsTouching(const engine::Touch& touch) {
  return touch.phase == engine::TouchPhase::Began || touch.phase == engine::TouchPhase::Moved ||
         touch.phase == engine::TouchPhase::Stationary;
}

float CameraScript::GetScaleFactor(glm::vec2 position1, glm::vec2 position2, glm::vec2 oldPosition1,
                                   glm::vec2 oldPosition2) {
  const float now = glm::distance(position1, position2);
  const float before = glm::distance(oldPosition1, oldPosition2);
  // A distance of 0 now matters as much as one before, since TwoFingers divides by the result.
  if (now == 0.0F || before == 0.0F) return 1.0F;
  return now / before;
}

engine::Camera* CameraScript::OwnCamera() {
  engine::Camera* own = Object().GetComponent<engine::Camera>();
  if (own == nullptr && !reportedNoOwnCamera_) {
    engine::log::Error(fmt::format(
        "CameraScript on '{}': no Camera on its object; the view is neither dragged nor pinched", Object().Name()));
    reportedNoOwnCamera_ = true;
  }
  return own;
}

void CameraScript::OnFrame() {
  if (!GameManager::GameRunning) return;
  engine::Camera* own = OwnCamera();
  if (own == nullptr) return;
  const engine::InputState& input = FrameInput(GetWorld());
  OneFinger(input, *own);
  TwoFingers(input, *own);
}

void CameraScript::OneFinger(const engine::InputState& input, engine::Camera& own) {
  if (input.TouchCount() != 1) {
    drag = false;
    return;
  }
  zoom = false;
  const engine::Touch& touch = input.GetTouch(0);
  // A touch in another phase still counts as one finger, but it ends the drag, so the next one
  // captures a new start.
  if (!IsTouching(touch)) {
    drag = false;
    return;
  }
  if (!drag) {
    initialTouchPosition = glm::vec3(touch.position, 0.0F);
    initialDragPosition = Object().LocalPosition();
    drag = true;
    return;
  }
  // The finger's way over the floor, in the axes the bounds are written in.
  const glm::vec3 offset = ParentPoint(own.ScreenToWorld(touch.position, 0.0F)) -
                           ParentPoint(own.ScreenToWorld(glm::vec2(initialTouchPosition), 0.0F));
  const glm::vec3 current = Object().LocalPosition();
  // The camera goes against the finger so that the floor follows it: a drag begun at x 2 with an
  // offset of 1.5 aims at 0.5, if the bounds allow.
  const glm::vec3 target{std::clamp(initialDragPosition.x - offset.x, MinX, MaxX), current.y,
                         std::clamp(initialDragPosition.z - offset.z, MinZ, MaxZ)};
  // Frames longer than a hundredth of a second land on the target at once.
  const float t = std::clamp(100.0F * Time().DeltaTime(), 0.0F, 1.0F);
  // A frame of 0.004 seconds covers 0.4 of the way that is left.
  Object().SetLocalPosition(current + (target - current) * t);
}

glm::vec3 CameraScript::ParentPoint(const glm::vec3& world) const {
  const engine::SceneObject* parent = Object().Parent();
  return parent != nullptr ? parent->WorldPose().InverseTransformPoint(world) : world;
}

void CameraScript::TwoFingers(const engine::InputState& input, engine::Camera& own) {
  if (input.TouchCount() != 2) {
    zoom = false;
    return;
  }
  drag = false;
  const engine::Handle<engine::Camera> main = engine::Camera::Main(GetWorld());
  if (!main || !ZoomCamera) {
    if (!reportedNoPinchCamera_)
      engine::log::Error(fmt::format("CameraScript on '{}': no {}; the view is not pinched", Object().Name(),
                                     !main ? "main camera" : "ZoomCamera"));
    // One flag serves both causes, so only the first one met is logged.
    reportedNoPinchCamera_ = true;
    zoom = false;
    return;
  }
  const glm::vec2 p0 = input.GetTouch(0).position;
  const glm::vec2 p1 = input.GetTouch(1).position;
  if (!zoom) {
    initialTouch0Position = glm::vec3(p0, 0.0F);
    initialTouch1Position = glm::vec3(p1, 0.0F);
    initialCameraPosition = Object().Position();
    initialOrthographicSize = main->OrthographicSize;
    initialMidPointScreen = glm::vec3((p0 + p1) / 2.0F, 0.0F);
    zoom = true;
    return;
  }
  if (main->OrthographicSize < kMinSize) main->OrthographicSize = kMinSize;
  // Every pinch frame starts again from the pose and size the pinch began with.
  Object().SetPosition(initialCameraPosition);
  own.OrthographicSize = initialOrthographicSize;
  const float factor = GetScaleFactor(p0, p1, glm::vec2(initialTouch0Position), glm::vec2(initialTouch1Position));
  const glm::vec2 midPoint = (p0 + p1) / 2.0F;
  const glm::vec3 before = own.ScreenToWorld(glm::vec2(initialMidPointScreen), 0.0F);
  // Spreading the fingers from 100 to 200 pixels gives factor 2, so size 4 becomes 2; closing them
  // to half gives 8, held at 5.
  ZoomCamera->OrthographicSize = ClampSize(initialOrthographicSize / factor);
  const glm::vec3 started = own.ScreenToWorld(glm::vec2(initialMidPointScreen), 0.0F);
  const glm::vec3 now = own.ScreenToWorld(midPoint, 0.0F);
  // started cancels out, leaving a shift of before minus now. If the start point was at x 3 and
  // the fingers now cover x 2, the camera moves by 1 and x 3 is under them again.
  Object().SetPosition({initialCameraPosition.x - ((now.x - started.x) - (before.x - started.x)),
                        initialCameraPosition.y,
                        initialCameraPosition.z - ((now.z - started.z) - (before.z - started.z))});
}

} // namespace game
