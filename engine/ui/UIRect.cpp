#include "engine/ui/UIRect.h"

#include <algorithm>

#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIRect);

UIRect::Rect UIRect::ScreenRect(float canvasWidth, float canvasHeight) const {
  Rect area{0.0F, 0.0F, canvasWidth, canvasHeight};
  if (const SceneObject* parent = Object().Parent())
    if (const UIRect* parentRect = parent->GetComponent<UIRect>())
      area = parentRect->ScreenRect(canvasWidth, canvasHeight);

  // std::max keeps its first argument for NaN, so a NaN size also counts as 0.
  const float width = std::max(0.0F, Size.x);
  const float height = std::max(0.0F, Size.y);
  const float pivotX = area.x + Anchor.x * area.width + Offset.x;
  const float pivotY = area.y + Anchor.y * area.height + Offset.y;
  return {pivotX - Pivot.x * width, pivotY - Pivot.y * height, width, height};
}

bool UIRect::Holds(const glm::vec2& screenPoint) const {
  const glm::vec2 size = screen::Size();
  const Rect rect = ScreenRect(size.x, size.y);
  const float canvasY = size.y - screenPoint.y;
  return rect.width > 0.0F && rect.height > 0.0F && screenPoint.x >= rect.x && screenPoint.x <= rect.x + rect.width &&
         canvasY >= rect.y && canvasY <= rect.y + rect.height;
}

glm::vec2 UIRect::ScreenCentre() const {
  const glm::vec2 size = screen::Size();
  const Rect rect = ScreenRect(size.x, size.y);
  return {rect.x + rect.width * 0.5F, size.y - (rect.y + rect.height * 0.5F)};
}

} // namespace engine
