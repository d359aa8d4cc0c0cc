#pragma once
// PointerDispatch: turns the primary pointer into presses on the scene, at the
// Input slot after the InputStage.
//
//   engine::PointerDispatch dispatch;
//   world.AddStage(engine::StageSlot::Input, input);      // first
//   world.AddStage(engine::StageSlot::Input, dispatch);   // then this
//
// It reads the input of the InputStage of its own world (engine::Input() when the
// world has none). Running at the Input slot, its calls come in the frame the
// pointer moved, before that frame's start steps and frame steps (World.h): a
// component that starts a walk from OnPressReleased sees it in its OnFrame of the
// same frame.
//
// When the pointer goes down:
//   1. UI first: the topmost UIButton under the pointer takes the press: the first,
//      front to back in the order the canvas is drawn (CanvasOrder.h: by layer,
//      then scene order), that is enabled, on an object active in the scene, and
//      whose object's UIRect holds the point as drawn (UIRect::ShownRect: moved by
//      its transform, scaled; at scale 0 it holds nothing). An image that holds the
//      point hides the buttons of every lower layer (a page's dim over the HUD),
//      not those of its own. The shop floor beneath a button hears nothing.
//      Released over the same button (still the topmost there), it clicks;
//      released elsewhere, nothing happens.
//      A button that is not Interactable still takes the press and then ignores
//      the click: it is still drawn over the floor, so a tap on a greyed-out
//      button must not walk the assistant to whatever stands behind it.
//      A button without a UIRect has no place on the canvas and is never hit.
//   2. Otherwise a ray from the main camera (Camera::Main) through the pointer goes
//      into the world's Physics::Raycast; the nearest enabled collider's object
//      gets OnPressBegan on each of its active components.
// While the press is held, the frame the pointer is no longer over that object (a
// new pick hits another object or nothing) gives OnPointerLeft, once; coming back
// and leaving again gives it again. When it is released, wherever, the object
// where the press began gets OnPressReleased; a leave on the release frame comes
// before the release, and a release over the object is followed by its leave: a
// finger that lifts has left it, so nothing a press set on it outlives the tap.
// A press taken away (its touch cancelled: a system gesture, a call) ends with
// OnPointerLeft, if the pointer was still over the object, and no release: no
// button clicks, no target is tapped. Only active components are called, in their
// order on the object; a call may hide, switch off or remove anything.
// An object removed in between (its handle reads none) gets nothing more, and a
// scene load drops the press under way.
//
// UI rects count from the canvas's lower-left corner, y up; the pointer from the
// screen's top-left, y down: the canvas is the whole screen (Screen.h).

#include <vector>

#include "engine/core/FrameStage.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasOrder.h"

namespace engine {

class SceneObject;
class UIButton;
class World;

class PointerDispatch final : public FrameStage {
public:
  void Step(World& world) override;
  void OnSceneUnload(World& world) override;

  // What the press under way began on; none when no press or it began on nothing.
  Handle<SceneObject> PressedObject() const { return pressed_; }
  Handle<UIButton> PressedButton() const { return button_; }

private:
  void Begin(World& world);
  void Follow(World& world);
  void Release(World& world);
  void Cancel();
  void Clear();

  Handle<SceneObject> pressed_;
  Handle<UIButton> button_;
  bool over_ = false;              // the pointer is over the pressed object's collider
  std::vector<CanvasItem> canvas_; // the hit test's scratch, kept so a tap allocates nothing
};

} // namespace engine
