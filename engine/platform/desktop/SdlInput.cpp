#include "engine/platform/desktop/SdlInput.h"

#include <algorithm>

#include <SDL.h>

#include "engine/camera/Screen.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputState.h"

namespace engine::desktop {

SdlInput::SdlInput(InputState& input) : input_(input) {}

void SdlInput::DetectTouch() { input_.SetSupportsTouch(SDL_GetNumTouchDevices() > 0); }

void SdlInput::ReleaseModifiers() {
  ctrlKeys_ = 0U;
  EndMirror(mousePosition_);
}

bool SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
    const glm::vec2 at{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
    if (event.type == SDL_MOUSEBUTTONDOWN)
      MouseDown(at);
    else
      MouseUp(at);
    return true;
  }
  case SDL_MOUSEMOTION:
    if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
    MouseMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
    return true;
  case SDL_MOUSEWHEEL: {
    if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
    // preciseY keeps a touchpad's fractions of a notch.
    float notches = event.wheel.preciseY != 0.0F ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    if (notches != 0.0F) input_.Queue(InputEvent::Wheel(notches));
    return true;
  }
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP:
    // SDL's fingers made up from the mouse: the mouse is already its own touch.
    if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
    FingerEvent(event);
    return true;
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    const SDL_Keycode key = event.key.keysym.sym;
    if (key != SDLK_LCTRL && key != SDLK_RCTRL) return false;
    // Either Ctrl holds the pinch: letting go of one while the other is down keeps it.
    const unsigned bit = key == SDLK_LCTRL ? 1U : 2U;
    const bool held = ctrlKeys_ != 0U;
    ctrlKeys_ = event.type == SDL_KEYDOWN ? ctrlKeys_ | bit : ctrlKeys_ & ~bit;
    const bool down = ctrlKeys_ != 0U;
    if (down == held) return true; // key repeat, or the other Ctrl
    if (down && mouseHeld_)
      StartMirror(mousePosition_);
    else if (!down)
      EndMirror(mousePosition_);
    return true;
  }
  default:
    return false;
  }
}

void SdlInput::MouseDown(glm::vec2 at) {
  if (mouseHeld_) return;
  mouseHeld_ = true;
  mousePosition_ = at;
  input_.Queue(InputEvent::PointerDown(at));
  input_.Queue(InputEvent::TouchDown(kMouseFinger, at));
  if (ctrlKeys_ != 0U) StartMirror(at);
}

void SdlInput::MouseMove(glm::vec2 to) {
  mousePosition_ = to;
  input_.Queue(InputEvent::PointerMove(to));
  if (!mouseHeld_) return;
  input_.Queue(InputEvent::TouchMove(kMouseFinger, to));
  MirrorMove(to);
}

void SdlInput::MouseUp(glm::vec2 at) {
  if (!mouseHeld_) return;
  mouseHeld_ = false;
  mousePosition_ = at;
  EndMirror(at);
  input_.Queue(InputEvent::TouchUp(kMouseFinger, at));
  input_.Queue(InputEvent::PointerUp(at));
}

void SdlInput::StartMirror(glm::vec2 at) {
  if (input_.SupportsTouch() || mirrorCentre_) return;
  // The mirrored finger goes to the side of the mouse with room for it on the screen.
  const bool roomToTheRight = at.x + 2.0F * kMirrorHalfSpan <= screen::Size().x;
  mirrorCentre_ = at + glm::vec2(roomToTheRight ? kMirrorHalfSpan : -kMirrorHalfSpan, 0.0F);
  input_.Queue(InputEvent::TouchDown(kMirrorFinger, 2.0F * *mirrorCentre_ - at));
  mirrorDown_ = true;
}

void SdlInput::MirrorMove(glm::vec2 mouse) {
  if (mirrorDown_) input_.Queue(InputEvent::TouchMove(kMirrorFinger, 2.0F * *mirrorCentre_ - mouse));
}

void SdlInput::EndMirror(glm::vec2 mouse) {
  if (mirrorDown_) input_.Queue(InputEvent::TouchUp(kMirrorFinger, 2.0F * *mirrorCentre_ - mouse));
  mirrorDown_ = false;
  mirrorCentre_.reset();
}

void SdlInput::FingerEvent(const SDL_Event& event) {
  const SDL_TouchFingerEvent& finger = event.tfinger;
  const glm::vec2 at = glm::vec2{finger.x, finger.y} * screen::Size();
  const bool down = event.type == SDL_FINGERDOWN;
  if (down) input_.SetSupportsTouch(true);
  const int id = IdFor(finger.touchId, finger.fingerId, down);
  if (id < 0) {
    // A finger SDL never told us went down (it was down before the window
    // opened): InputState would log and drop its moves anyway.
    return;
  }
  if (down)
    input_.Queue(InputEvent::TouchDown(id, at));
  else if (event.type == SDL_FINGERMOTION)
    input_.Queue(InputEvent::TouchMove(id, at));
  else
    input_.Queue(InputEvent::TouchUp(id, at));
  if (event.type == SDL_FINGERUP)
    std::erase_if(fingers_, [&](const Finger& f) { return f.device == finger.touchId && f.sdlId == finger.fingerId; });
}

// The lowest id no finger down holds, so ids stay small and never meet the
// mouse's; -1 for a move or lift of a finger never seen going down.
int SdlInput::IdFor(std::int64_t device, std::int64_t sdlId, bool down) {
  for (const Finger& f : fingers_)
    if (f.device == device && f.sdlId == sdlId) return f.id;
  if (!down) return -1;
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
  fingers_.push_back({device, sdlId, id});
  return id;
}

} // namespace engine::desktop
