/*
 * Turns anchor, offset, size and pivot settings into rectangles in screen pixels. OnCreate repairs
 * unusable settings once; after that the rect queries read the live fields. Place resolves the
 * parent's area first and lays the element inside it with y up, ShownRect then applies the world
 * scale, and Holds and ScreenCentre flip y to meet touch points.
 */
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIRect);

namespace {

bool Finite(float value) { return std::isfinite(value); }
bool Extent(float value) { return std::isfinite(value) && value >= 0.0F; }

// Checks x and y of one setting; a refused one is named with what it was and made `safe`.
void Repair(const SceneObject& object, const char* name, glm::vec3& setting, float safe, bool (*usable)(float),
            const char* want) {
  // Only x and y are tested, so a bad z passes unnoticed and unchanged.
  if (usable(setting.x) && usable(setting.y)) return;
  // Copied before the loop overwrites the setting, so the log can still show the refused values.
  const glm::vec2 was{setting.x, setting.y};
  // Each axis is repaired alone: an Anchor of (NaN, 0.2) becomes (0.5, 0.2).
  for (int i = 0; i < 2; ++i)
    if (!usable(setting[i])) setting[i] = safe;
  log::Error(fmt::format("ui: the rect of '{}' has {} ({}, {}), which must be {}; using ({}, {})", object.Name(), name,
                         was.x, was.y, want, setting.x, setting.y));
}

// A transform value a broken tween left as NaN or infinity moves nothing.
float Move(float value) { return std::isfinite(value) ? value : 0.0F; }
// The absolute value keeps a mirrored element, such as scale -1, at a positive width; a negative
// one would break the edge tests in Holds.
float Factor(float scale) { return std::isfinite(scale) ? std::abs(scale) : 1.0F; }

} // namespace

void UIRect::OnCreate() {
  Repair(Object(), "Anchor", Anchor, 0.5F, Finite, "finite");
  Repair(Object(), "Offset", Offset, 0.0F, Finite, "finite");
  Repair(Object(), "Size", Size, 0.0F, Extent, "0 or more");
  Repair(Object(), "Pivot", Pivot, 0.5F, Finite, "finite");
  if (Layer < -kMaxLayer || Layer > kMaxLayer) {
    const std::int32_t was = Layer;
    Layer = std::clamp(Layer, -kMaxLayer, kMaxLayer);
    log::Error(fmt::format("ui: the rect of '{}' has Layer {}, which must be {}..{}; using {}", Object().Name(), was,
                           -kMaxLayer, kMaxLayer, Layer));
  }
}

float UIRect::CanvasScale(float screenWidth, float screenHeight) {
  // The smaller ratio wins: a 1440 x 1280 screen gives min(2, 1) = 1.
  const float scale = std::min(screenWidth / kReferenceWidth, screenHeight / kReferenceHeight);
  return std::isfinite(scale) && scale > 0.0F ? scale : 0.0F;
}

glm::vec2 UIRect::CanvasToScreen(const glm::vec2& canvasPoint, const glm::vec2& screenSize) {
  const float scale = CanvasScale(screenSize.x, screenSize.y);
  const glm::vec2 reference{kReferenceWidth, kReferenceHeight};
  // Half the leftover space goes on each side. At 1440 x 1280 the scale is 1 and the side margins
  // are 360, so canvas point (0, 0) shows at screen point (360, 1280).
  const glm::vec2 canvas = (screenSize - reference * scale) * 0.5F + canvasPoint * scale;
  return {canvas.x, screenSize.y - canvas.y};
}

UIRect::Rect UIRect::ScreenRect(float screenWidth, float screenHeight) const {
  return Place(CanvasScale(screenWidth, screenHeight), screenWidth, screenHeight);
}

UIRect::Rect UIRect::Place(float scale, float screenWidth, float screenHeight) const {
  Rect area{0.0F, 0.0F, screenWidth, screenHeight};
  // The walk stops at a direct parent without a UIRect, even if an object further up has one. One
  // scale is handed up the chain, so nested rects are not scaled twice.
  if (const SceneObject* parent = Object().Parent())
    if (const UIRect* parentRect = parent->GetComponent<UIRect>())
      area = parentRect->Place(scale, screenWidth, screenHeight);

  // std::max keeps its first argument for NaN, so a NaN size also counts as 0.
  const float width = std::max(0.0F, Size.x) * scale;
  const float height = std::max(0.0F, Size.y) * scale;
  const glm::vec3& moved = Object().LocalPosition();
  // The anchor's share is already in screen pixels because the area is; only Offset and the local
  // position still need the scale.
  const float pivotX = area.x + Anchor.x * area.width + (Offset.x + Move(moved.x)) * scale;
  const float pivotY = area.y + Anchor.y * area.height + (Offset.y + Move(moved.y)) * scale;
  return {pivotX - Pivot.x * width, pivotY - Pivot.y * height, width, height};
}

glm::vec2 UIRect::ShownScale(const SceneObject& object) {
  const glm::vec3 lossy = object.LossyScale();
  return {Factor(lossy.x), Factor(lossy.y)};
}

UIRect::Rect UIRect::ShownRect(float screenWidth, float screenHeight) const {
  const Rect placed = ScreenRect(screenWidth, screenHeight);
  const glm::vec2 grow = ShownScale(Object());
  const float width = placed.width * grow.x;
  const float height = placed.height * grow.y;
  // Half the lost width goes to each side: x 310 and width 100 at scale 0.5 give x 335 and width
  // 50, so the middle stays at 360.
  return {placed.x + (placed.width - width) * 0.5F, placed.y + (placed.height - height) * 0.5F, width, height};
}

bool UIRect::Holds(const glm::vec2& screenPoint) const {
  const glm::vec2 size = screen::Size();
  const Rect rect = ShownRect(size.x, size.y);
  const float canvasY = size.y - screenPoint.y;
  // The size test comes first because the inclusive edges would otherwise let an empty rect hold
  // the point it sits on.
  return rect.width > 0.0F && rect.height > 0.0F && screenPoint.x >= rect.x && screenPoint.x <= rect.x + rect.width &&
         canvasY >= rect.y && canvasY <= rect.y + rect.height;
}

glm::vec2 UIRect::ScreenCentre() const {
  const glm::vec2 size = screen::Size();
  const Rect rect = ShownRect(size.x, size.y);
  return {rect.x + rect.width * 0.5F, size.y - (rect.y + rect.height * 0.5F)};
}

} // namespace engine
