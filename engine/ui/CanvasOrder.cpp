#include "engine/ui/CanvasOrder.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

namespace engine {
namespace {

// Scene order, each with the layer it inherits: sorted afterwards.
void Walk(const SceneObject& object, std::int64_t parentLayer, std::vector<CanvasItem>& out) {
  if (!object.ActiveInScene()) return;
  const UIRect* rect = nullptr;
  bool drawn = false;
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    Component& component = object.ComponentAt(i);
    if (rect == nullptr && component.Type().IsA<UIRect>(component)) {
      rect = static_cast<const UIRect*>(&component);
    } else if (component.Type().IsA<UIImage>(component) || component.Type().IsA<UIText>(component)) {
      drawn = true;
    }
  }
  // Layers are clamped at creation and the tree's depth is what memory allows, so the
  // sum stays far inside 64 bits.
  const std::int64_t layer = parentLayer + (rect != nullptr ? rect->Layer : 0);
  if (rect != nullptr || drawn) out.push_back({&object, rect, layer, out.size()});
  for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(object.Child(i), layer, out);
}

} // namespace

void CollectCanvas(const World& world, std::vector<CanvasItem>& out) {
  out.clear();
  for (std::size_t i = 0; i < world.RootCount(); ++i) Walk(world.Root(i), 0, out);
  // Scene order breaks ties, so std::sort keeps it as a stable sort would, without
  // the buffer std::stable_sort may allocate.
  std::sort(out.begin(), out.end(), [](const CanvasItem& a, const CanvasItem& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.sceneOrder < b.sceneOrder;
  });
}

} // namespace engine
