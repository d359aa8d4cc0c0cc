#pragma once
// PointerDispatch: turns the primary pointer into presses on the scene, at the
// Input slot after the InputStage.
//
//   engine::PointerDispatch dispatch;
//   world.AddStage(engine::StageSlot::Input, input);      // first
//   world.AddStage(engine::StageSlot::Input, dispatch);   // then this
//
// When the pointer goes down:
//   1. UI first: the topmost interactable UIButton under the pointer (the last one
//      in scene order whose UIRect holds the point) takes the press; the shop floor
//      beneath it hears nothing. Released over the same button, it clicks.
//   2. Otherwise a ray from the main camera (Camera::Main) through the pointer goes
//      into Physics::Raycast; the nearest enabled collider's object gets
//      OnPressBegan on each of its active components.
// While the press is held, the frame the pointer is no longer over that collider
// gives OnPointerLeft (and again after each return and leave); when it is
// released, wherever, the object where the press began gets OnPressReleased. An
// object removed in between gets nothing more.
//
// UI rects count from the canvas's lower-left corner, y up; the pointer from the
// screen's top-left, y down: the canvas is the whole screen (Screen.h).

#include "engine/core/FrameStage.h"
#include "engine/core/Handle.h"

namespace engine {

class SceneObject;
class UIButton;

class PointerDispatch final : public FrameStage {
public:
  void Step(World& world) override;
  void OnSceneUnload(World& world) override;

  // What the press under way began on; none when no press or it began on nothing.
  Handle<SceneObject> PressedObject() const { return pressed_; }
  Handle<UIButton> PressedButton() const { return button_; }

private:
  Handle<SceneObject> pressed_;
  Handle<UIButton> button_;
  bool over_ = false; // the pointer is over the pressed object's collider
};

} // namespace engine
