#pragma once
// UIRect: where a UI element sits on the canvas, relative to the area of its parent.
//
// Sizes and offsets are pixels of a 720 x 1280 reference canvas. On a screen of
// another size they are all scaled by one factor, CanvasScale: the largest that
// still keeps the whole reference canvas on the screen. So every element keeps its
// proportions and hangs from the same anchor, a page sized to the reference canvas
// fills the screen's width or height, and nothing a page holds falls off the edge.
// At 720 x 1280 a reference pixel is a screen pixel.
//
// The parent area is the parent object's own rect when the parent has a UIRect,
// and the whole screen otherwise (also for a root). Within it:
//   Anchor  the point of the parent area the element hangs from, x/y in 0..1
//           (0,0 the lower-left corner, 1,1 the upper-right one)
//   Offset  reference pixels from the anchor to the element's pivot
//   Size    the element's width and height in reference pixels; below 0 counts as 0
//   Pivot   the point of the element placed there, x/y in 0..1 of its own size
// Rects follow the game's axes: x to the right, y up, (0,0) the screen's
// lower-left corner. Only x and y are used; z is kept for the scene file's vectors.
//
// An impossible setting (an anchor, offset or pivot that is not a finite number, a
// size below 0 or not a number) is logged at creation with the object's name and
// made safe: an anchor or pivot 0.5, an offset 0, a size 0.
//
// The element's transform moves and scales it from where its rect hangs, so an
// animation that tweens the object is what shows: its local position (x, y) is
// reference pixels added to Offset, and its children, laid out in its area, move
// with it; its world scale (x, y; mirrored counts as its size) shrinks or grows what
// is drawn and tapped about the middle of its rect, and a scale of 0 leaves nothing
// to see or to tap. The canvas's tree of objects stands at the world origin,
// unscaled, so a tween's world x or y on the canvas is reference pixels too. A
// transform value that is not a finite number (a broken tween) counts as no move
// and no scale.
//
// Layer stacks elements. An element's layer is the sum of the Layers of the rects
// on it and on all its ancestors, so a page's Layer raises the page and everything
// on it over every element of a lower layer, whatever the scene order.
// Within one layer the scene order decides (CanvasOrder.h): drawing and tapping
// read that one order. [Limit: -kMaxLayer..kMaxLayer; one outside is logged at
// creation and clamped]
//
// Rects are computed on demand, walking up the parents: cheap for the shallow
// trees of a phone UI, and never stale after a parent moves or the screen resizes.
// ScreenRect, ShownRect, Holds, ScreenCentre and the drawing (DrawList.h) all place
// an element through the same arithmetic, so a tap where it is drawn reaches it.

#include <cstdint>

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
    type.Field<&UIRect::Layer>("Layer");
  }

  // The canvas the scene's sizes and offsets are written for, pixels.
  static constexpr float kReferenceWidth = 720.0F;
  static constexpr float kReferenceHeight = 1280.0F;

  // Screen pixels per reference pixel on a screen of this size: min(w / 720, h / 1280).
  // 0 for a screen with no area. [Limit: >= 0]
  static float CanvasScale(float screenWidth, float screenHeight);
  // Where a point of the reference canvas (reference pixels from its lower-left
  // corner, y up) shows on the screen: the reference canvas scaled by CanvasScale
  // and centred on the screen, as the game scene's canvas root lays it. Screen
  // points: pixels, origin top-left, y down.
  static glm::vec2 CanvasToScreen(const glm::vec2& canvasPoint, const glm::vec2& screenSize);

  struct Rect {
    float x;      // lower-left corner, screen pixels
    float y;      // lower-left corner, screen pixels
    float width;  // screen pixels, >= 0
    float height; // screen pixels, >= 0
  };

  // Where the element's rect stands on a screen of this size in pixels, moved by
  // its transform's position but before its scale: the area its children hang in.
  // [Limit: >= 0]
  Rect ScreenRect(float screenWidth, float screenHeight) const;
  // What is drawn and tapped: ScreenRect scaled about its middle by ShownScale.
  Rect ShownRect(float screenWidth, float screenHeight) const;
  // The object's world x and y scale as the canvas uses it: its size, never
  // negative; one that is not a finite number counts as 1.
  static glm::vec2 ShownScale(const SceneObject& object);

  // On the screen (Screen.h), in the screen's own points: pixels, origin top-left,
  // y down, as touches and the pointer come; both read ShownRect. Holds counts every edge in, so a rect
  // along the screen's border takes a touch on the border itself; a rect with no
  // width or no height holds nothing.
  bool Holds(const glm::vec2& screenPoint) const;
  // Where a tap lands on the middle of the element.
  glm::vec2 ScreenCentre() const;

  void OnCreate() override;

  glm::vec3 Anchor{0.5F, 0.5F, 0.0F};
  glm::vec3 Offset{0.0F, 0.0F, 0.0F};   // reference pixels
  glm::vec3 Size{100.0F, 100.0F, 0.0F}; // reference pixels
  glm::vec3 Pivot{0.5F, 0.5F, 0.0F};
  std::int32_t Layer = 0; // added to the parent's layer; higher is drawn over and tapped first

  static constexpr std::int32_t kMaxLayer = 1000;

private:
  Rect Place(float scale, float screenWidth, float screenHeight) const;
};

} // namespace engine
