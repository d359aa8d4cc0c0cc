/*
 * Turns the scene tree into a ShopView in two stages. Glance first makes sure the memory's table
 * of handles belongs to the current tree, then reads which models, signs and pages are shown.
 * LookCloser continues on that same view, adding screen points, texts and buttons. It leans on the
 * glance: customers are matched by their order, and packed boxes are picked by the index the
 * glance found. A missing object passes through the helpers as null and comes out as 0, an empty
 * string or a spot not shown.
 */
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
  // For "Hands/Shoes", 11 characters long, the first round looks up "Hands" (0 to 5) and the
  // second "Shoes" (6 to 11). After the last name find gives npos, which min cuts to 11, so begin
  // becomes 12 and the loop ends. A name not found ends it earlier with null.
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
  // Adding 1 keeps 0 free for none: when the first child is hidden and the second shown, the
  // result is 2.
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
    // The collider's centre is given in the object's own axes, so the object's pose has to carry
    // it into the world before the camera can place it.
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
    // With the feet at height 0 and the centre at 1, the points tried are at 1.4, 0.6, 1.7 and
    // 0.3. Nearer ones come first, and factors below 1 keep them between the feet and a head at 2.
    // If none shows, the centre's spot is returned, not shown.
    for (const float along : {0.4F, -0.4F, 0.7F, -0.7F}) {
      const Spot part = At(centre + (centre - feet) * along);
      if (part.shown) return part;
    }
    return spot;
  }

  // view must hold a value, since it is used here without a test; On and OnFigure check it before
  // they call.
  Spot At(const glm::vec3& point) const {
    Spot spot;
    const engine::ScreenPoint seen = view->WorldToScreen(point);
    const glm::vec2 size = engine::screen::Size();
    spot.screen = seen.position;
    // A point exactly on an edge counts as on the screen. inFront is tested as well because a
    // point behind the camera can still project inside the picture.
    spot.shown = seen.inFront && seen.position.x >= 0.0F && seen.position.y >= 0.0F && seen.position.x <= size.x &&
                 seen.position.y <= size.y;
    return spot;
  }
};

// A button is there to tap once it is drawn with some size: not while it pops in from nothing.
Spot ButtonSpot(const engine::SceneObject* object) {
  Spot spot;
  if (!Shown(object)) return spot;
  // No camera is involved, so buttons can read as shown even when the main camera is missing. An
  // object without a UIRect keeps the default, not shown.
  if (const auto* rect = object->GetComponent<engine::UIRect>()) {
    const glm::vec2 size = engine::screen::Size();
    const engine::UIRect::Rect drawn = rect->ShownRect(size.x, size.y);
    spot.shown = drawn.width > 0.0F && drawn.height > 0.0F;
    spot.screen = rect->ScreenCentre();
  }
  return spot;
}

using Found = engine::Handle<engine::SceneObject>;

// A handle names the object; it changes nothing.
Found Keep(const engine::SceneObject* object) { return Found(const_cast<engine::SceneObject*>(object)); }

// Where a customer's signs sit below it, found once with the customer.
struct CustomerParts {
  Found body, bar, fill, bubble, bubbleShoes, boxes, emojis;

  explicit CustomerParts(const engine::SceneObject& object) : body(Keep(&object)) {
    const engine::SceneObject* patience = object.FindChild("PatienceBar");
    bar = Keep(patience);
    fill = Keep(Below(patience, "Fill"));
    const engine::SceneObject* speech = object.FindChild("SpeechBubble");
    bubble = Keep(speech);
    bubbleShoes = Keep(speech != nullptr ? speech->FindChild("Shoes") : nullptr);
    boxes = Keep(object.FindChild("Boxes"));
    emojis = Keep(object.FindChild("Emojis"));
  }
};

CustomerView SeeCustomer(const engine::SceneObject& object, const CustomerParts& parts) {
  CustomerView seen;
  seen.name = object.Name();
  const engine::SceneObject* bar = parts.bar.Get();
  seen.waiting = Shown(bar);
  if (const engine::SceneObject* fill = parts.fill.Get(); seen.waiting && fill) seen.patience = fill->LocalScale().x;
  if (Shown(parts.bubble.Get())) seen.order = ShownIndex(parts.bubbleShoes.Get());
  seen.holdsBox = ShownIndex(parts.boxes.Get()) != 0;
  seen.reacting = ShownIndex(parts.emojis.Get()) != 0;
  return seen;
}

// Every customer of the scene, shown or not, in scene order.
void FindCustomers(const engine::SceneObject& object, std::vector<CustomerParts>& out) {
  // The search does not go below a customer, so a tagged object inside another customer gets no
  // entry of its own.
  if (object.CompareTag("Customer")) {
    out.emplace_back(object);
    return;
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) FindCustomers(object.Child(i), out);
}

} // namespace

// The objects a read looks at, found by name in the scene tree.
struct ShopView::Memory::Found {
  // Inside this struct the plain name Found means the struct itself, so the handle type has to be
  // written bot::Found.
  bot::Found floor, assistant, handShoes, handBoxes, shelf, rack, rackBoxes;
  std::array<bot::Found, kOpenBoxes> open, openShoes, ready;
  bot::Found hud, timer, customersText, cash, complete, fail, next, retry;
  bot::Found pause, pausePage, close, restart, sound, haptics;
  std::vector<CustomerParts> customers;
  std::uint64_t treeVersion = 0; // the world's, when these were found

  explicit Found(const engine::World& world) : treeVersion(world.TreeVersion()) {
    // Below accepts a null start, so a missing floor, table or page needs no test here: the
    // searches under it give null too.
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
      // Scene names count from 1 and the arrays from 0: entry 0 holds OpenBox1 and ReadyBoxes1, so
      // one index means one place on the table.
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
  // The glance must come first: it fills the memory and the customer list that LookCloser works
  // from.
  ShopView view = Glance(world, memory);
  view.LookCloser(world, memory);
  return view;
}

ShopView ShopView::Glance(const engine::World& world, Memory& memory) {
  const engine::SceneObject* shopFloor = Root(world, "ShopFloor");
  // The table is rebuilt when there is none, when the floor is another object or when the tree
  // version differs. The null test stands first because the other two read through found_.
  if (!memory.found_ || memory.found_->floor.Get() != shopFloor ||
      memory.found_->treeVersion != world.TreeVersion())
    memory.found_ = std::make_shared<Memory::Found>(world);
  const Memory::Found& found = *memory.found_;

  ShopView view;
  view.floor = found.floor;
  if (const engine::SceneObject* assistant = found.assistant.Get()) {
    view.assistant = assistant->Position();
    view.heldShoe = ShownIndex(found.handShoes.Get());
    view.heldBox = ShownIndex(found.handBoxes.Get());
  }
  for (int i = 0; i < kOpenBoxes; ++i) {
    const auto at = static_cast<std::size_t>(i);
    view.packing[at] = ShownIndex(found.openShoes[at].Get());
    view.packedShoe[at] = ShownIndex(found.ready[at].Get());
  }
  view.storedBox = ShownIndex(found.rackBoxes.Get());
  for (const CustomerParts& each : found.customers)
    if (const engine::SceneObject* customer = each.body.Get(); customer != nullptr && customer->ActiveInScene())
      view.customers.push_back(SeeCustomer(*customer, each));
  view.hudShown = Shown(found.hud.Get());
  view.completePage = Shown(found.complete.Get());
  view.failPage = Shown(found.fail.Get());
  view.pausePage = Shown(found.pausePage.Get());
  return view;
}

void ShopView::LookCloser(const engine::World& world, const Memory& memory) {
  if (!memory.found_) return;
  const Memory::Found& found = *memory.found_;
  const Eye eye(engine::Camera::Main(world).Get());
  cameraFound = eye.view.has_value();
  // Hidden shoes are added too, as spots not shown, because an entry's place in the list tells
  // which shoe it is. Entries are appended, so a view is to be looked at closer only once, or its
  // shelf would double.
  if (const engine::SceneObject* shoes = found.shelf.Get())
    for (std::size_t i = 0; i < shoes->ChildCount(); ++i) shelf.push_back(eye.On(&shoes->Child(i)));
  for (int i = 0; i < kOpenBoxes; ++i) {
    const auto at = static_cast<std::size_t>(i);
    openBoxes[at] = eye.On(found.open[at].Get());
    // The index is 1-based, so shoe 3 is child 2. A value other than 0 means the glance found this
    // holder with that child shown, which is why the handle is used without a null test; this
    // holds only for the same frame and the same memory.
    if (packedShoe[at] != 0)
      packed[at] = eye.On(&found.ready[at].Get()->Child(static_cast<std::size_t>(packedShoe[at] - 1)));
  }
  storage = eye.On(found.rack.Get());
  // The glance listed the customers shown, in this order.
  std::size_t seen = 0;
  // This repeats the glance's test, so both must change together. If the second of three customers
  // is hidden, the third fills entry 1. The size check keeps the index inside the list should more
  // customers be shown now than at the glance.
  for (const CustomerParts& each : found.customers)
    if (const engine::SceneObject* customer = each.body.Get();
        customer != nullptr && customer->ActiveInScene() && seen < customers.size())
      customers[seen++].body = eye.OnFigure(customer);

  timerText = TextOf(found.timer.Get());
  customersText = TextOf(found.customersText.Get());
  cashText = TextOf(found.cash.Get());
  nextLevelButton = ButtonSpot(found.next.Get());
  retryButton = ButtonSpot(found.retry.Get());
  pauseButton = ButtonSpot(found.pause.Get());
  closeButton = ButtonSpot(found.close.Get());
  restartButton = ButtonSpot(found.restart.Get());
  soundButton = ButtonSpot(found.sound.Get());
  hapticsButton = ButtonSpot(found.haptics.Get());
}

} // namespace bot
