#include "engine/input/PointerDispatch.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputStage.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

namespace engine {
namespace {

const InputState& InputOf(const World& world) {
  const InputStage* stage = world.FindStage<InputStage>();
  return stage != nullptr ? stage->State() : Input();
}

UIButton* ActiveButton(const SceneObject& object) {
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    auto* button = dynamic_cast<UIButton*>(&object.ComponentAt(i));
    if (button != nullptr && button->IsActive()) return button;
  }
  return nullptr;
}

bool ShowsImage(const SceneObject& object) {
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    const auto* image = dynamic_cast<const UIImage*>(&object.ComponentAt(i));
    if (image != nullptr && image->IsActive()) return true;
  }
  return false;
}

// Front to back through the order the canvas is drawn in (CanvasOrder.h).
UIButton* TopButtonAt(const World& world, const glm::vec2& point, std::vector<CanvasItem>& items) {
  CollectCanvas(world, items);
  // An image over the point hides every lower layer from the tap (a page's dim over
  // the HUD), never its own: a button's picture on a child, or a hint beside a
  // button, leaves the button tappable.
  std::optional<std::int64_t> covering;
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (covering && item->layer < *covering) break;
    if (item->rect == nullptr || !item->rect->Holds(point)) continue;
    if (UIButton* button = ActiveButton(*item->object)) return button;
    if (!covering && ShowsImage(*item->object)) covering = item->layer;
  }
  return nullptr;
}

// The object of the nearest enabled collider under the screen point, or none.
Handle<SceneObject> PickAt(const World& world, const glm::vec2& point) {
  Physics* physics = world.FindStage<Physics>();
  if (physics == nullptr) return {};
  const Handle<Camera> camera = Camera::Main(world);
  if (!camera) return {};
  const std::optional<RaycastHit> hit = physics->Raycast(camera->ScreenToRay(point));
  if (!hit) return {};
  const Collider* collider = hit->collider.Get();
  if (collider == nullptr) return {};
  return Handle<SceneObject>(collider->Object());
}

enum class PressEvent { Began, Left, Released };

// A call may add or remove components; the count is re-read so the walk never
// reads past the end, and a component added on the way is not called this time.
void Deliver(const Handle<SceneObject>& target, PressEvent event) {
  SceneObject* object = target.Get();
  if (object == nullptr) return;
  const std::size_t count = object->ComponentCount();
  for (std::size_t i = 0; i < count && i < object->ComponentCount(); ++i) {
    Component& component = object->ComponentAt(i);
    if (!component.IsActive()) continue;
    switch (event) {
    case PressEvent::Began:
      component.OnPressBegan();
      break;
    case PressEvent::Left:
      component.OnPointerLeft();
      break;
    case PressEvent::Released:
      component.OnPressReleased();
      break;
    }
  }
}

} // namespace

void PointerDispatch::Step(World& world) {
  const InputState& input = InputOf(world);
  if (input.PointerWentDown()) {
    Clear(); // a press still recorded lost its release (the stage was away); it ends unheard
    Begin(world);
  } else if (input.PointerHeld() || input.PointerWentUp()) {
    Follow(world);
  }
  if (input.PointerWentUp()) Release(world);
  if (input.PointerCancelled()) Cancel();
}

void PointerDispatch::Begin(World& world) {
  const glm::vec2 point = InputOf(world).PointerPosition();
  if (UIButton* button = TopButtonAt(world, point, canvas_)) {
    button_ = Handle<UIButton>(*button);
    return;
  }
  pressed_ = PickAt(world, point);
  if (!pressed_) return;
  over_ = true;
  Deliver(pressed_, PressEvent::Began);
}

void PointerDispatch::Follow(World& world) {
  if (!pressed_) return;
  const bool over = PickAt(world, InputOf(world).PointerPosition()) == pressed_;
  if (over_ && !over) {
    over_ = false;
    Deliver(pressed_, PressEvent::Left);
  } else if (over) {
    over_ = true;
  }
}

void PointerDispatch::Release(World& world) {
  const Handle<SceneObject> pressed = pressed_;
  const Handle<UIButton> button = button_;
  const bool over = over_;
  // Cleared first, so the release steps already see no press under way.
  Clear();
  if (button) {
    if (TopButtonAt(world, InputOf(world).PointerPosition(), canvas_) == button.Get()) button->Click();
    return;
  }
  Deliver(pressed, PressEvent::Released);
  // A finger that lifts has left what it pressed, as a pointer dragged off has.
  if (over) Deliver(pressed, PressEvent::Left);
}

// A press taken away ends as a finger lifted off the object would, with its
// leave, and no release: a button is not clicked, a target not tapped.
void PointerDispatch::Cancel() {
  const Handle<SceneObject> pressed = pressed_;
  const bool over = over_;
  Clear();
  if (over) Deliver(pressed, PressEvent::Left);
}

void PointerDispatch::Clear() {
  pressed_ = {};
  button_ = {};
  over_ = false;
}

void PointerDispatch::OnSceneUnload(World& /*world*/) { Clear(); }

} // namespace engine
