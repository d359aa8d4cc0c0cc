#include "bot/ShopView.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

namespace bot {
namespace {

const engine::SceneObject* Root(const engine::World& world, std::string_view name) {
  for (std::size_t i = 0; i < world.RootCount(); ++i)
    if (world.Root(i).Name() == name) return &world.Root(i);
  return nullptr;
}

// The object at a path of names below `from`; nullptr when any step is missing.
const engine::SceneObject* Below(const engine::SceneObject* from, std::string_view path) {
  std::size_t begin = 0;
  while (from != nullptr && begin <= path.size()) {
    const std::size_t end = std::min(path.find('/', begin), path.size());
    from = from->FindChild(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return from;
}

bool Shown(const engine::SceneObject* object) { return object != nullptr && object->ActiveInScene(); }

// The 1-based index of the first shown child, the way every per-shoe holder shows its model.
std::int32_t ShownIndex(const engine::SceneObject* holder) {
  if (!Shown(holder)) return 0;
  for (std::size_t i = 0; i < holder->ChildCount(); ++i)
    if (holder->Child(i).ActiveInScene()) return static_cast<std::int32_t>(i + 1);
  return 0;
}

std::string TextOf(const engine::SceneObject* object) {
  if (!Shown(object)) return {};
  const auto* text = object->GetComponent<engine::UIText>();
  return text != nullptr ? text->GetText() : std::string{};
}

// What the main camera shows this frame: one view for every point the read looks at.
struct Eye {
  explicit Eye(const engine::Camera* main) {
    if (main != nullptr) view.emplace(main->View());
  }

  std::optional<engine::CameraView> view;

  // Where a tap on the object lands: its collider's middle, or its position without one.
  // Off screen or behind the camera, it cannot be tapped and reads as not shown.
  Spot On(const engine::SceneObject* object) const {
    Spot spot;
    if (!Shown(object) || !view) return spot;
    glm::vec3 point = object->Position();
    if (const auto* collider = object->GetComponent<engine::Collider>())
      point = object->WorldPose().TransformPoint(collider->Center);
    return At(point);
  }

  // A standing figure half out of the picture is tapped on the part that shows: points
  // up its middle, from its collider's centre outwards, between its feet and its head
  // (as far above the centre as the feet are below it).
  Spot OnFigure(const engine::SceneObject* object) const {
    Spot spot = On(object);
    const auto* collider = object != nullptr ? object->GetComponent<engine::Collider>() : nullptr;
    if (spot.shown || collider == nullptr || !Shown(object) || !view) return spot;
    const glm::vec3 feet = object->Position();
    const glm::vec3 centre = object->WorldPose().TransformPoint(collider->Center);
    for (const float along : {0.4F, -0.4F, 0.7F, -0.7F}) {
      const Spot part = At(centre + (centre - feet) * along);
      if (part.shown) return part;
    }
    return spot;
  }

  Spot At(const glm::vec3& point) const {
    Spot spot;
    const engine::ScreenPoint seen = view->WorldToScreen(point);
    const glm::vec2 size = engine::screen::Size();
    spot.screen = seen.position;
    spot.shown = seen.inFront && seen.position.x >= 0.0F && seen.position.y >= 0.0F && seen.position.x <= size.x &&
                 seen.position.y <= size.y;
    return spot;
  }
};

Spot ButtonSpot(const engine::SceneObject* object) {
  Spot spot;
  if (!Shown(object)) return spot;
  if (const auto* rect = object->GetComponent<engine::UIRect>()) {
    spot.shown = true;
    spot.screen = rect->ScreenCentre();
  }
  return spot;
}

void CollectCustomers(const engine::SceneObject& object, const Eye& eye, std::vector<CustomerView>& out) {
  if (!object.ActiveInScene()) return;
  if (object.CompareTag("Customer")) {
    CustomerView seen;
    seen.name = object.Name();
    seen.body = eye.OnFigure(&object);
    const engine::SceneObject* bar = object.FindChild("PatienceBar");
    seen.waiting = Shown(bar);
    if (const engine::SceneObject* fill = Below(bar, "Fill"); seen.waiting && fill)
      seen.patience = fill->LocalScale().x;
    const engine::SceneObject* bubble = object.FindChild("SpeechBubble");
    if (Shown(bubble)) seen.order = ShownIndex(bubble->FindChild("Shoes"));
    seen.holdsBox = ShownIndex(object.FindChild("Boxes")) != 0;
    seen.reacting = ShownIndex(object.FindChild("Emojis")) != 0;
    out.push_back(std::move(seen));
    return;
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectCustomers(object.Child(i), eye, out);
}

} // namespace

ShopView ShopView::Read(const engine::World& world) {
  ShopView view;
  const Eye eye(engine::Camera::Main(world).Get());
  view.cameraFound = eye.view.has_value();

  const engine::SceneObject* floor = Root(world, "ShopFloor");
  view.floor = const_cast<engine::SceneObject*>(floor); // a handle names the object; it changes nothing
  if (const engine::SceneObject* assistant = Below(floor, "Assistant")) {
    view.assistant = assistant->Position();
    view.heldShoe = ShownIndex(Below(assistant, "Hands/Shoes"));
    view.heldBox = ShownIndex(Below(assistant, "Hands/Boxes"));
  }
  if (const engine::SceneObject* shoes = Below(floor, "DisplayShelf/Shoes"))
    for (std::size_t i = 0; i < shoes->ChildCount(); ++i) view.shelf.push_back(eye.On(&shoes->Child(i)));
  const engine::SceneObject* table = Below(floor, "PackingTable");
  for (int i = 0; i < kOpenBoxes; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::string number = std::to_string(i + 1);
    const engine::SceneObject* open = Below(table, "OpenBox" + number);
    view.openBoxes[at] = eye.On(open);
    view.packing[at] = ShownIndex(Below(open, "Shoes"));
    const engine::SceneObject* ready = Below(table, "ReadyBoxes" + number);
    view.packedShoe[at] = ShownIndex(ready);
    if (view.packedShoe[at] != 0)
      view.packed[at] = eye.On(&ready->Child(static_cast<std::size_t>(view.packedShoe[at] - 1)));
  }
  const engine::SceneObject* rack = Below(floor, "Storage/Rack");
  view.storage = eye.On(rack);
  view.storedBox = ShownIndex(Below(rack, "Boxes"));

  for (std::size_t i = 0; i < world.RootCount(); ++i) CollectCustomers(world.Root(i), eye, view.customers);

  const engine::SceneObject* canvas = Root(world, "Canvas");
  const engine::SceneObject* hud = Below(canvas, "IngamePage");
  view.hudShown = Shown(hud);
  view.timerText = TextOf(Below(hud, "TimerText"));
  view.customersText = TextOf(Below(hud, "CustomersText"));
  view.cashText = TextOf(Below(hud, "CashBar/CashText"));
  view.completePage = Shown(Below(canvas, "LevelCompletePage"));
  view.failPage = Shown(Below(canvas, "LevelFailPage"));
  view.nextLevelButton = ButtonSpot(Below(canvas, "LevelCompletePage/NextLevelButton"));
  view.retryButton = ButtonSpot(Below(canvas, "LevelFailPage/RetryButton"));
  return view;
}

} // namespace bot
