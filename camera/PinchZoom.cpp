/*
 * Scales and drags an object through a pivot placed above it in the scene tree. OnStart builds the
 * pivot and records the resting position and screen extent; until it has succeeded, the frame step
 * does nothing. Each frame OnFrame handles the one-finger drag and the double tap, then calls
 * checkForMultiTouch, which passes a pinch step to scaleFromPosition or settles the object when a
 * finger lifts. The pivot's scale is the only record of the zoom, and Bounded derives the allowed
 * travel from it.
 */
#include "camera/PinchZoom.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "camera/FrameInput.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace game {
namespace {

// Ten pixels of finger travel move the object one world unit.
constexpr float kWorldPerPixel = 0.1F;

bool Is(const engine::Touch& touch, engine::TouchPhase phase) { return touch.phase == phase; }

bool IsLifted(const engine::Touch& touch) {
  return touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
}

// Above the bound first, then below its negative: a bound below 0 (a pivot
// scaled under 1) ends at its negative.
float Hold(float value, float bound) {
  if (value > bound) value = bound;
  if (value < -bound) value = -bound;
  return value;
}

} // namespace

ENGINE_REGISTER_COMPONENT(PinchZoom);

void PinchZoom::Describe(engine::TypeBuilder<PinchZoom>& type) {
  type.Name("PinchZoom");
  type.Statics([] { prevPos = glm::vec3(0.0F); });
}

void PinchZoom::OnStart() {
  const engine::Handle<engine::Camera> main = engine::Camera::Main(GetWorld());
  if (!main) {
    engine::log::Error(fmt::format(
        "PinchZoom on '{}': no main camera at start; the object is neither zoomed nor dragged", Object().Name()));
    return;
  }
  engine::SceneObject& pivot = GetWorld().CreateObject("ParentObject");
  parentObject = pivot;
  pivot.SetParent(Object().Parent(), true);
  const glm::vec3 at = Object().Position();
  // The pivot mirrors the object on x and y: an object at (2, 1, 5) gets a pivot at (-2, -1, 5).
  // Reset rebuilds the same arrangement from originalPos.
  pivot.SetPosition({-at.x, -at.y, at.z});
  Object().SetParent(&pivot, true);
  // The top-right corner: screen y runs down, so it is the top row's last pixel.
  const glm::vec3 corner = main->ScreenToWorld({engine::screen::Size().x, 0.0F}, 0.0F);
  ScreenSize = {corner.x, corner.y};
  originalPos = Object().Position();
  isMousePressed = false;
  started_ = true;
}

glm::vec3 PinchZoom::Bounded(glm::vec3 position) const {
  const glm::vec3 scale = parentObject->LocalScale();
  // With the corner at x 3, a scale of 2 allows x from -3 to 3. At scale 1 the bound is 0, so a
  // drag step then puts the object at x 0 and y 0.
  position.x = Hold(position.x, ScreenSize.x * (scale.x - 1.0F));
  position.y = Hold(position.y, ScreenSize.y * (scale.y - 1.0F));
  return position;
}

void PinchZoom::OnFrame() {
  if (!started_ || !parentObject) return;
  const engine::InputState& input = FrameInput(GetWorld());
  // The frame of the press already counts as a drag step, and the frame of the release no longer
  // does. Between the two, isMousePressed carries the state.
  bool dragStep = isMousePressed;
  if (input.PointerWentDown()) {
    isMousePressed = true;
    dragStep = true;
  } else if (input.PointerWentUp()) {
    isMousePressed = false;
    dragStep = false;
  }

  bool dragged = false;
  if (dragStep && input.TouchCount() == 1 && Is(input.GetTouch(0), engine::TouchPhase::Moved)) {
    const glm::vec3 scale = parentObject->LocalScale();
    if (scale.x > MIN_SCALE || scale.y > MIN_SCALE) {
      // Screen y runs down and world y up: the object follows the finger.
      const glm::vec2 moved = input.GetTouch(0).deltaPosition;
      // A finger movement of (20, 10) pixels asks for a move of (2, -1) world units, which Bounded
      // may then shorten.
      Object().SetPosition(
          Bounded(Object().Position() + glm::vec3(kWorldPerPixel * moved.x, -kWorldPerPixel * moved.y, 0.0F)));
      dragged = true;
    }
  }
  if (!dragged && input.TouchCount() == 1 && Is(input.GetTouch(0), engine::TouchPhase::Began) &&
      input.GetTouch(0).tapCount == 2)
    Reset();
  checkForMultiTouch();
}

void PinchZoom::Reset() {
  parentObject->SetLocalScale(glm::vec3(1.0F));
  parentObject->SetPosition({-originalPos.x, -originalPos.y, originalPos.z});
  Object().SetPosition(originalPos);
}

void PinchZoom::checkForMultiTouch() {
  // The method is public, so it repeats the checks of OnFrame rather than relying on them.
  if (!started_ || !parentObject) return;
  const engine::InputState& input = FrameInput(GetWorld());
  if (input.TouchCount() != 2) return;
  const engine::Touch& touch0 = input.GetTouch(0);
  const engine::Touch& touch1 = input.GetTouch(1);

  // Both fingers must move in the same frame; one resting while the other moves gives no zoom
  // step.
  if (Is(touch0, engine::TouchPhase::Moved) && Is(touch1, engine::TouchPhase::Moved)) {
    const engine::Handle<engine::Camera> main = engine::Camera::Main(GetWorld());
    if (!main) {
      if (!reportedNoCamera_)
        engine::log::Error(fmt::format("PinchZoom on '{}': no main camera; the object is not zoomed", Object().Name()));
      reportedNoCamera_ = true;
      return;
    }
    const glm::vec2 screenMid = (touch0.position + touch1.position) * 0.5F;
    const glm::vec3 world = main->ScreenToWorld(screenMid, 0.0F);
    midPoint = {world.x, world.y};
    curDist = touch0.position - touch1.position;
    // Taking each finger's delta off its position gives where it was before this movement. Only
    // the sign of the change in distance matters: 180 to 200 pixels takes a scale of 1 to 1.07,
    // and so does 180 to 181.
    prevDist = (touch0.position - touch0.deltaPosition) - (touch1.position - touch1.deltaPosition);
    const float change = glm::length(curDist) - glm::length(prevDist);

    const glm::vec3 scale = parentObject->LocalScale();
    glm::vec3 next{0.0F};
    if (change > 0.0F) {
      if (!(scale.x < MAXSCALE && scale.y < MAXSCALE)) return;
      // The last step is cut short at the limit: 5.98 goes to 6, not 6.05. The z scale is set to 1
      // in either direction.
      next = {std::min(scale.x + scale_factor, MAXSCALE), std::min(scale.y + scale_factor, MAXSCALE), 1.0F};
    } else if (change < 0.0F) {
      if (!(scale.x > MIN_SCALE && scale.y > MIN_SCALE)) return;
      next = {std::max(scale.x - scale_factor, MIN_SCALE), std::max(scale.y - scale_factor, MIN_SCALE), 1.0F};
    } else {
      return;
    }
    scaleFromPosition(next, {midPoint.x, midPoint.y, 0.0F});
    return;
  }

  // This needs the lifted touch to be still counted, as the count must be 2 to get here. Scales
  // under 1 go to Reset, so Bounded sees only scales of at least 1 here.
  if (IsLifted(touch0) || IsLifted(touch1)) {
    const glm::vec3 scale = parentObject->LocalScale();
    if (scale.x < 1.0F || scale.y < 1.0F)
      Reset();
    else
      Object().SetPosition(Bounded(Object().Position()));
  }
}

void PinchZoom::scaleFromPosition(const glm::vec3& scale, const glm::vec3& fromPos) {
  if (!parentObject) return;
  engine::SceneObject& pivot = *parentObject;
  // When the point equals the last one used, the pivot stays put and only its scale changes.
  if (fromPos != prevPos) {
    const glm::vec3 old = pivot.Position();
    pivot.SetPosition(fromPos);
    const glm::vec3 moved = pivot.Position() - old;
    const glm::vec3 before = pivot.LocalScale();
    const glm::vec3 local = Object().LocalPosition();
    // Moving the pivot carries its child along, so the local position takes the move back, divided
    // by the scale: a pivot move of 3 at scale 1.5 takes 2 off. This has to use the scale from
    // before the step, hence the pivot is scaled afterwards.
    Object().SetLocalPosition({local.x - moved.x / before.x, local.y - moved.y / before.y, Object().Position().z});
  }
  pivot.SetLocalScale(scale);
  prevPos = fromPos;
}

} // namespace game
