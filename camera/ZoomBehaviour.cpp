#include "camera/ZoomBehaviour.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "camera/FrameInput.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ZoomBehaviour);

void ZoomBehaviour::Describe(engine::TypeBuilder<ZoomBehaviour>& type) { type.Name("ZoomBehaviour"); }

void ZoomBehaviour::OnStart() {
  cam = Object().GetComponent<engine::Camera>();
  if (!cam)
    engine::log::Error(
        fmt::format("ZoomBehaviour on '{}': no Camera on its object; the view is not zoomed", Object().Name()));
}

void ZoomBehaviour::OnFrame() {
  if (!cam) return;
  const engine::InputState& input = FrameInput(GetWorld());
  if (!input.SupportsTouch()) {
    Zoom(input.ScrollWheel(), MouseZoomSpeed);
    return;
  }
  if (input.TouchCount() != 2) return;
  const engine::Touch& touch0 = input.GetTouch(0);
  const engine::Touch& touch1 = input.GetTouch(1);
  // Fingers going from 300 to 280 pixels apart give 20, which is multiplied by the speed.
  const float before = glm::distance(touch0.position - touch0.deltaPosition, touch1.position - touch1.deltaPosition);
  const float now = glm::distance(touch0.position, touch1.position);
  // Fingers drawn together widen the view.
  Zoom(before - now, TouchZoomSpeed);
}

void ZoomBehaviour::Zoom(float deltaMagnitudeDiff, float speed) {
  engine::Camera* camera = cam.Get();
  if (camera == nullptr) return;
  float wider = camera->FieldOfView + deltaMagnitudeDiff * speed;
  // The clamp passes a NaN through, and one set elsewhere would stay for good; it
  // has no side to be pulled back from, so it goes back to the camera's default.
  if (std::isnan(wider)) {
    if (!reportedNotANumber_)
      engine::log::Error(fmt::format("ZoomBehaviour on '{}': the field of view is not a number; put back to {}",
                                     Object().Name(), engine::Camera::kDefaultFieldOfView));
    reportedNotANumber_ = true;
    wider = engine::Camera::kDefaultFieldOfView;
  }
  camera->FieldOfView = std::clamp(wider, ZoomMinBound, ZoomMaxBound);
}

} // namespace game
