#pragma once
// TapTarget: what every tap target on the shop floor shares: the marker the
// assistant walks to, and the press flag. A tap is a press that began on the
// object's collider and is released without the pointer having left it:
//
//   press began     the flag is set if PressCondition() holds, else left as it was
//   pointer left    the flag is cleared, unless the target's LeaveClears() says no
//   press released  Released() runs only while the flag is set; the release does
//                   not clear it, nor ask whether the game runs
//
// A target derives from it, gives its press condition and its release steps, and
// registers MyPositio among its own fields.

#include "engine/core/Component.h"

namespace game {

class PlayerController;

class TapTarget : public engine::Component {
public:
  engine::Handle<engine::SceneObject> MyPositio; // the marker the assistant walks to; its tag names the target

  void OnPressBegan() final;
  void OnPointerLeft() final;
  void OnPressReleased() final;

protected:
  virtual bool PressCondition() const = 0;
  virtual void Released() = 0;
  // Whether the pointer leaving clears the flag now; a target that stops taking
  // taps keeps a flag set earlier (a customer once it is served or leaving).
  virtual bool LeaveClears() const { return true; }

  // The assistant to send, or nullptr, logged, when the scene has none.
  PlayerController* Assistant() const;
  // The marker, or nullptr, logged: the tap then starts no walk.
  engine::SceneObject* Marker() const;
  // The answer every tap gets, walk or not: the button sound when `sound`, and
  // the medium-impact haptic.
  static void AnswerTap(bool sound);

private:
  bool posHit = false;
};

} // namespace game
