#include "bot/ShopView.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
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

// A button is there to tap once it is drawn with some size: not while it pops in from nothing.
Spot ButtonSpot(const engine::SceneObject* object) {
  Spot spot;
  if (!Shown(object)) return spot;
  if (const auto* rect = object->GetComponent<engine::UIRect>()) {
    const glm::vec2 size = engine::screen::Size();
    const engine::UIRect::Rect drawn = rect->ShownRect(size.x, size.y);
    spot.shown = drawn.width > 0.0F && drawn.height > 0.0F;
    spot.screen = rect->ScreenCentre();
  }
  return spot;
}

CustomerView SeeCustomer(const engine::SceneObject& object, const Eye& eye) {
  CustomerView seen;
  seen.name = object.Name();
  seen.body = eye.OnFigure(&object);
  const engine::SceneObject* bar = object.FindChild("PatienceBar");
  seen.waiting = Shown(bar);
  if (const engine::SceneObject* fill = Below(bar, "Fill"); seen.waiting && fill) seen.patience = fill->LocalScale().x;
  const engine::SceneObject* bubble = object.FindChild("SpeechBubble");
  if (Shown(bubble)) seen.order = ShownIndex(bubble->FindChild("Shoes"));
  seen.holdsBox = ShownIndex(object.FindChild("Boxes")) != 0;
  seen.reacting = ShownIndex(object.FindChild("Emojis")) != 0;
  return seen;
}

// Every customer of the scene, shown or not, in scene order.
void FindCustomers(const engine::SceneObject& object, std::vector<engine::Handle<engine::SceneObject>>& out) {
  if (object.CompareTag("Customer")) {
    out.emplace_back(const_cast<engine::SceneObject*>(&object)); // a handle names the object; it changes nothing
    return;
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) FindCustomers(object.Child(i), out);
}

using Found = engine::Handle<engine::SceneObject>;

Found Keep(const engine::SceneObject* object) { return Found(const_cast<engine::SceneObject*>(object)); }

} // namespace

// The objects a read looks at, found by name in the scene tree.
struct ShopView::Memory::Found {
  bot::Found floor, assistant, handShoes, handBoxes, shelf, rack, rackBoxes;
  std::array<bot::Found, kOpenBoxes> open, openShoes, ready;
  bot::Found hud, timer, customersText, cash, complete, fail, next, retry;
  bot::Found pause, pausePage, close, restart, sound, haptics;
  std::vector<bot::Found> customers;

  explicit Found(const engine::World& world) {
    const engine::SceneObject* shopFloor = Root(world, "ShopFloor");
    floor = Keep(shopFloor);
    const engine::SceneObject* person = Below(shopFloor, "Assistant");
    assistant = Keep(person);
    handShoes = Keep(Below(person, "Hands/Shoes"));
    handBoxes = Keep(Below(person, "Hands/Boxes"));
    shelf = Keep(Below(shopFloor, "DisplayShelf/Shoes"));
    const engine::SceneObject* table = Below(shopFloor, "PackingTable");
    for (int i = 0; i < kOpenBoxes; ++i) {
      const auto at = static_cast<std::size_t>(i);
      const std::string number = std::to_string(i + 1);
      const engine::SceneObject* box = Below(table, "OpenBox" + number);
      open[at] = Keep(box);
      openShoes[at] = Keep(Below(box, "Shoes"));
      ready[at] = Keep(Below(table, "ReadyBoxes" + number));
    }
    const engine::SceneObject* racked = Below(shopFloor, "Storage/Rack");
    rack = Keep(racked);
    rackBoxes = Keep(Below(racked, "Boxes"));
    const engine::SceneObject* canvas = Root(world, "Canvas");
    const engine::SceneObject* ingame = Below(canvas, "IngamePage");
    hud = Keep(ingame);
    timer = Keep(Below(ingame, "TimerText"));
    customersText = Keep(Below(ingame, "CustomersText"));
    cash = Keep(Below(ingame, "CashBar/CashText"));
    complete = Keep(Below(canvas, "LevelCompletePage"));
    fail = Keep(Below(canvas, "LevelFailPage"));
    next = Keep(Below(canvas, "LevelCompletePage/NextLevelButton"));
    retry = Keep(Below(canvas, "LevelFailPage/RetryButton"));
    pause = Keep(Below(ingame, "PauseButton"));
    const engine::SceneObject* paused = Below(canvas, "PausePage");
    pausePage = Keep(paused);
    close = Keep(Below(paused, "CloseButton"));
    restart = Keep(Below(paused, "RestartButton"));
    sound = Keep(Below(paused, "SoundButton"));
    haptics = Keep(Below(paused, "HapticsButton"));
    for (std::size_t i = 0; i < world.RootCount(); ++i) FindCustomers(world.Root(i), customers);
  }
};

ShopView ShopView::Read(const engine::World& world) {
  Memory once;
  return Read(world, once);
}

ShopView ShopView::Read(const engine::World& world, Memory& memory) {
  const engine::SceneObject* shopFloor = Root(world, "ShopFloor");
  if (!memory.found_ || memory.found_->floor.Get() != shopFloor || ++memory.reads_ >= Memory::kRecallReads) {
    memory.found_ = std::make_shared<Memory::Found>(world);
    memory.reads_ = 0;
  }
  const Memory::Found& found = *memory.found_;

  ShopView view;
  const Eye eye(engine::Camera::Main(world).Get());
  view.cameraFound = eye.view.has_value();

  view.floor = found.floor;
  if (const engine::SceneObject* assistant = found.assistant.Get()) {
    view.assistant = assistant->Position();
    view.heldShoe = ShownIndex(found.handShoes.Get());
    view.heldBox = ShownIndex(found.handBoxes.Get());
  }
  if (const engine::SceneObject* shoes = found.shelf.Get())
    for (std::size_t i = 0; i < shoes->ChildCount(); ++i) view.shelf.push_back(eye.On(&shoes->Child(i)));
  for (int i = 0; i < kOpenBoxes; ++i) {
    const auto at = static_cast<std::size_t>(i);
    view.openBoxes[at] = eye.On(found.open[at].Get());
    view.packing[at] = ShownIndex(found.openShoes[at].Get());
    const engine::SceneObject* ready = found.ready[at].Get();
    view.packedShoe[at] = ShownIndex(ready);
    if (view.packedShoe[at] != 0)
      view.packed[at] = eye.On(&ready->Child(static_cast<std::size_t>(view.packedShoe[at] - 1)));
  }
  view.storage = eye.On(found.rack.Get());
  view.storedBox = ShownIndex(found.rackBoxes.Get());

  for (const bot::Found& each : found.customers)
    if (const engine::SceneObject* customer = each.Get(); customer != nullptr && customer->ActiveInScene())
      view.customers.push_back(SeeCustomer(*customer, eye));

  view.hudShown = Shown(found.hud.Get());
  view.timerText = TextOf(found.timer.Get());
  view.customersText = TextOf(found.customersText.Get());
  view.cashText = TextOf(found.cash.Get());
  view.completePage = Shown(found.complete.Get());
  view.failPage = Shown(found.fail.Get());
  view.nextLevelButton = ButtonSpot(found.next.Get());
  view.retryButton = ButtonSpot(found.retry.Get());
  view.pauseButton = ButtonSpot(found.pause.Get());
  view.pausePage = Shown(found.pausePage.Get());
  view.closeButton = ButtonSpot(found.close.Get());
  view.restartButton = ButtonSpot(found.restart.Get());
  view.soundButton = ButtonSpot(found.sound.Get());
  view.hapticsButton = ButtonSpot(found.haptics.Get());
  return view;
}

} // namespace bot
