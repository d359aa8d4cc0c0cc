#pragma once
// SdlInput: a window's SDL events turned into the engine's input events, queued
// on an InputState exactly as scripted input is, so a player's fingers and mouse
// go the same way as the tests' and the bot's.
//
//   engine::desktop::SdlInput sdlInput(stages.input.State());
//   sdlInput.DetectTouch();                    // after SDL_Init(SDL_INIT_VIDEO)
//   while (SDL_PollEvent(&event)) sdlInput.Handle(event);
//
// Positions are screen points (engine/camera/Screen.h): a finger's position is
// SDL's 0..1 of the window times the screen's size; the mouse's window
// coordinates are taken as they are, since the window keeps the screen's size
// equal to its own.
//
// - Touch fingers become touches with ids of their own (SDL's are 64-bit and
//   per device), kept while the finger is down.
// - The mouse's left button is the primary pointer and also one touch
//   (kMouseFinger), so one-finger gestures (a drag that pans the view) work with
//   a mouse. Mouse events SDL makes up from fingers are skipped: the finger is
//   already there as itself.
// - The wheel is the scroll axis, in notches, positive away from the user.
// - Without touch devices, Ctrl held while the left button drags puts down a
//   second finger (kMirrorFinger), so a pinch can be tried with a mouse, as two
//   real fingers would make it: the pair starts 2 kMirrorHalfSpan apart, the mirrored
//   finger on the side of the mouse with room for it, and moves mirrored about the
//   point between them. Moving the mouse away from that point spreads the fingers,
//   moving it back closes them; 300 pixels out spread them fivefold, the whole
//   range of the shop camera's zoom. (Two fingers starting on one point would
//   make the first few pixels a pinch from nothing, the whole range at once.) The
//   finger goes down with Ctrl, or the press while Ctrl is held, and up with the
//   button or with Ctrl.

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

union SDL_Event;

namespace engine {
class InputState;
}

namespace engine::desktop {

class SdlInput {
public:
  static constexpr int kMouseFinger = 100;        // the mouse as a touch
  static constexpr int kMirrorFinger = 101;       // the Ctrl drag's mirrored finger
  static constexpr float kMirrorHalfSpan = 75.0F; // pixels from the mouse to the pinch's middle

  // `input` must outlive this.
  explicit SdlInput(InputState& input);

  // Sets the input's SupportsTouch from SDL's touch devices. A finger that goes
  // down later switches it on too (a touch screen plugged in while playing).
  void DetectTouch();

  // Queues what `event` means for input; false for events that are not input.
  bool Handle(const SDL_Event& event);

  // The window lost the keyboard: a Ctrl released elsewhere is never seen here.
  void ReleaseModifiers();

private:
  struct Finger {
    std::int64_t device = 0;
    std::int64_t sdlId = 0;
    int id = 0;
  };

  void MouseDown(glm::vec2 at);
  void MouseMove(glm::vec2 to);
  void MouseUp(glm::vec2 at);
  void StartMirror(glm::vec2 at);
  void EndMirror(glm::vec2 at);
  void MirrorMove(glm::vec2 mouse);
  void FingerEvent(const SDL_Event& event);
  int IdFor(std::int64_t device, std::int64_t sdlId, bool down);

  InputState& input_;
  std::vector<Finger> fingers_;
  bool mouseHeld_ = false;
  unsigned ctrlKeys_ = 0U; // 1 left Ctrl, 2 right Ctrl
  glm::vec2 mousePosition_{0.0F};
  std::optional<glm::vec2> mirrorCentre_; // the point the mirrored finger is mirrored about
  bool mirrorDown_ = false;
};

} // namespace engine::desktop
