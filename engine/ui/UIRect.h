#pragma once
// UIRect: where a UI element sits on the canvas, in pixels, relative to the area
// of its parent.
//
// The parent area is the parent object's own rect when the parent has a UIRect,
// and the whole canvas otherwise (also for a root). Within it:
//   Anchor  the point of the parent area the element hangs from, x/y in 0..1
//           (0,0 the lower-left corner, 1,1 the upper-right one)
//   Offset  pixels from the anchor to the element's pivot
//   Size    the element's width and height in pixels; below 0 counts as 0
//   Pivot   the point of the element placed there, x/y in 0..1 of its own size
// Screen pixels follow the game's axes: x to the right, y up, (0,0) the canvas's
// lower-left corner. Only x and y are used; z is kept for the scene file's vectors.
//
// Rects are computed on demand, walking up the parents: cheap for the shallow
// trees of a phone UI, and never stale after a parent moves or the canvas resizes.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class UIRect : public Component {
public:
  static void Describe(TypeBuilder<UIRect>& type) {
    type.Name("UIRect");
    type.Field<&UIRect::Anchor>("Anchor");
    type.Field<&UIRect::Offset>("Offset");
    type.Field<&UIRect::Size>("Size");
    type.Field<&UIRect::Pivot>("Pivot");
  }

  struct Rect {
    float x;      // lower-left corner, pixels
    float y;      // lower-left corner, pixels
    float width;  // pixels, >= 0
    float height; // pixels, >= 0
  };

  // The element's rect on a canvas of this size in pixels. [Limit: >= 0]
  Rect ScreenRect(float canvasWidth, float canvasHeight) const;

  // On the canvas that fills the screen (Screen.h), in the screen's own points:
  // pixels, origin top-left, y down, as touches and the pointer come. Holds counts
  // every edge in, so a rect along the screen's border takes a touch on the border
  // itself; a rect with no width or no height holds nothing.
  bool Holds(const glm::vec2& screenPoint) const;
  // Where a tap lands on the middle of the element.
  glm::vec2 ScreenCentre() const;

  glm::vec3 Anchor{0.5F, 0.5F, 0.0F};
  glm::vec3 Offset{0.0F, 0.0F, 0.0F};   // pixels
  glm::vec3 Size{100.0F, 100.0F, 0.0F}; // pixels
  glm::vec3 Pivot{0.5F, 0.5F, 0.0F};
};

} // namespace engine
