#pragma once
// InputEvent: what a back end reports between two frames, in the order it
// happened. A window's event pump and the scripted input both speak only this, so
// tests and the bot go through the same path as a player's fingers.
//
// Positions are screen pixels, origin top-left, y down. Wheel amounts are in
// notches, positive when the wheel turns away from the user.

#include <glm/vec2.hpp>

namespace engine {

enum class InputEventKind {
  TouchDown,
  TouchMove,
  TouchUp,
  TouchCancel,
  PointerDown, // the primary (left) mouse button
  PointerMove,
  PointerUp,
  Wheel,
};

struct InputEvent {
  InputEventKind kind = InputEventKind::PointerMove;
  int fingerId = 0;         // touches only
  glm::vec2 position{0.0F}; // pixels; every kind but Wheel
  float wheel = 0.0F;       // notches; Wheel only

  static InputEvent TouchDown(int id, glm::vec2 at) { return {InputEventKind::TouchDown, id, at, 0.0F}; }
  static InputEvent TouchMove(int id, glm::vec2 to) { return {InputEventKind::TouchMove, id, to, 0.0F}; }
  static InputEvent TouchUp(int id, glm::vec2 at) { return {InputEventKind::TouchUp, id, at, 0.0F}; }
  static InputEvent TouchCancel(int id, glm::vec2 at) { return {InputEventKind::TouchCancel, id, at, 0.0F}; }
  static InputEvent PointerDown(glm::vec2 at) { return {InputEventKind::PointerDown, 0, at, 0.0F}; }
  static InputEvent PointerMove(glm::vec2 to) { return {InputEventKind::PointerMove, 0, to, 0.0F}; }
  static InputEvent PointerUp(glm::vec2 at) { return {InputEventKind::PointerUp, 0, at, 0.0F}; }
  static InputEvent Wheel(float notches) { return {InputEventKind::Wheel, 0, glm::vec2{0.0F}, notches}; }
};

} // namespace engine
