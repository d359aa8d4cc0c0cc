#pragma once
// CanvasOrder: the one order of the canvas, drawn back to front and tapped front to
// back, so that what shows on top at a point is what a tap there reaches.
//
//   std::vector<engine::CanvasItem> items;     // kept, so a steady frame allocates nothing
//   engine::CollectCanvas(world, items);
//   for (const CanvasItem& item : items) ...   // back to front
//
// Elements stack by layer (UIRect.h: the sum of the Layers of the rects on the
// element and its ancestors), lowest first; within a layer, in scene order, depth
// first: a parent before its children, a subtree before the next sibling's, a root
// before the next root. So a page raised by its Layer lies over every hint and HUD
// element of a lower layer even when those come later in the scene.
//
// Collected are the objects active in the scene that carry a UIRect, a UIImage or
// a UIText (enabled or not: each reader decides what it shows or hears). An object
// that is not active in the scene hides its whole subtree.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;
class UIRect;
class World;

struct CanvasItem {
  const SceneObject* object = nullptr;
  const UIRect* rect = nullptr; // the object's first UIRect; nullptr for a loose image
  std::int64_t layer = 0;
  std::size_t sceneOrder = 0; // place in the depth-first walk
};

// Refills `out` with the canvas of `world` in drawing order, back to front.
void CollectCanvas(const World& world, std::vector<CanvasItem>& out);

} // namespace engine
