#pragma once
// Where a thing shows on the portrait screen, through the main camera and the
// draw list, for the tests of what a person can see: the screen box of its shown
// meshes, and whether that box lies in the part of the screen the HUD leaves free.

#include <cstddef>
#include <string>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"

namespace game::testing {

// The HUD's rows take the top of the screen, whatever else the canvas shows.
inline constexpr float kHudBottom = 200.0F; // screen points from the top

struct ScreenBox {
  glm::vec2 low{1e9F}; // screen points, top-left
  glm::vec2 high{-1e9F};
  bool Empty() const { return low.x > high.x; }
  std::string Describe() const {
    return "(" + std::to_string(static_cast<int>(low.x)) + ", " + std::to_string(static_cast<int>(low.y)) + ") to (" +
           std::to_string(static_cast<int>(high.x)) + ", " + std::to_string(static_cast<int>(high.y)) + ")";
  }
};

namespace free_view {

inline void Grow(const engine::Camera& camera, const engine::SceneObject& object, ScreenBox& box) {
  if (!object.ActiveInScene()) return;
  if (const auto* mesh = object.GetComponent<engine::MeshRenderer>(); mesh != nullptr && mesh->IsActive())
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 unit((corner & 1) != 0 ? 0.5F : -0.5F, (corner & 2) != 0 ? 0.5F : -0.5F,
                           (corner & 4) != 0 ? 0.5F : -0.5F);
      const glm::vec2 at = camera.WorldToScreen(object.WorldPose().TransformPoint(unit * mesh->Size)).position;
      box.low = glm::min(box.low, at);
      box.high = glm::max(box.high, at);
    }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) Grow(camera, object.Child(i), box);
}

} // namespace free_view

// Where every shown mesh of the object and its children lies on the screen.
inline ScreenBox BoxOnScreen(const engine::World& world, const engine::SceneObject& object) {
  ScreenBox box;
  if (const engine::Handle<engine::Camera> camera = engine::Camera::Main(world)) free_view::Grow(*camera, object, box);
  return box;
}

// The object shows whole on the screen, below the HUD's rows and under no element
// the canvas draws now (the HUD's texts, bar and button, the tutorial's speech panel).
inline ::testing::AssertionResult InTheFreeView(const engine::World& world, const engine::SceneObject& object) {
  const ScreenBox box = BoxOnScreen(world, object);
  if (box.Empty()) return ::testing::AssertionFailure() << object.Name() << ": nothing of it is shown";
  const glm::vec2 screen = engine::screen::Size();
  if (box.low.x < 0.0F || box.high.x > screen.x || box.high.y > screen.y || box.low.y < kHudBottom)
    return ::testing::AssertionFailure() << object.Name() << " at " << box.Describe() << " leaves the free view";
  engine::DrawList list;
  engine::GatherDrawList(world, screen, list);
  for (const engine::UiDraw& ui : list.ui) {
    if (ui.width <= 0.0F || ui.height <= 0.0F) continue;
    if (box.low.x < ui.x + ui.width && box.high.x > ui.x && box.low.y < ui.y + ui.height && box.high.y > ui.y)
      return ::testing::AssertionFailure() << object.Name() << " at " << box.Describe() << " lies under the canvas's "
                                           << (ui.text.empty() ? ui.sprite : ui.text);
  }
  return ::testing::AssertionSuccess();
}

} // namespace game::testing
