#pragma once
// InputState: the touches, primary pointer button and scroll wheel of one frame,
// as game components read them (camera pan, pinch zoom, field-of-view zoom) and
// as the press dispatch will.
//
//   input.Queue(event);        // back end, any time between frames, in order
//   input.Apply(realSeconds);  // once per frame, first thing at the Input slot (InputStage)
//   input.TouchCount(), input.GetTouch(0), input.PointerWentDown(), ...
//
// Screen positions are pixels, origin top-left, y down.
//
// Rules that hold whatever the back end sends:
// - Began and Ended each show for exactly one frame; movement is what happened
//   since the last frame, not since the touch began. When a touch would begin and
//   end within one frame (or the button go down and up), the event that would hide
//   a phase waits, with every event queued after it, for the next frame.
// - Touches are listed in the order they went down; an ended touch keeps its index
//   for its Ended frame and is gone in the next.
// - Tap count: a touch that goes down within kTapSeconds of real time after the
//   last tap was lifted, and within kTapPixels of where that tap went down, counts
//   one more than it. A tap is a touch lifted (not cancelled) within kTapPixels of
//   where it went down; anything else starts the count again at 1.
// - The primary pointer is the mouse's left button and, as on phones, the first
//   touch: the touch that goes down while no other is down presses the pointer,
//   moves it and releases it. Later touches never drive it, even after the first
//   one is lifted. When that touch is cancelled (a system gesture, a call) the
//   press ends with no release: PointerCancelled, never PointerWentUp.
// - Bad events (a move for a finger that is not down, a position that is not a
//   number or lies past kFarOffPixels, an eleventh finger, a queue past
//   kMaxQueued) are logged and dropped; the state stays consistent. Positions that
//   are not numbers, or far off, are said once.

#include <cstddef>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/InputEvent.h"
#include "engine/input/Touch.h"

namespace engine {

class RecordWriter;

class InputState {
public:
  static constexpr double kTapSeconds = 0.3; // real seconds from a lift to the next press
  static constexpr float kTapPixels = 40.0F; // press to press, and press to lift
  static constexpr std::size_t kMaxTouches = 10;
  static constexpr std::size_t kMaxQueued = 4096; // events waiting for a frame
  // Pixels from the screen's corner past which no screen reaches: such a point is dropped.
  static constexpr float kFarOffPixels = 1e6F;

  void Queue(const InputEvent& event);
  // Starts a new frame of input at `realSeconds` (the real clock, never game time:
  // a paused game still counts double taps the way a person makes them).
  void Apply(double realSeconds);

  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // [Limit: 0 <= index < TouchCount()]
  const Touch& GetTouch(int index) const;

  bool PointerWentDown() const { return pointerWentDown_; }
  bool PointerWentUp() const { return pointerWentUp_; }
  // The press was taken away this frame: it ended, and nothing was released.
  bool PointerCancelled() const { return pointerCancelled_; }
  bool PointerHeld() const { return pointerHeld_; }
  glm::vec2 PointerPosition() const { return pointerPosition_; } // pixels; where it was last seen

  // Notches turned this frame, positive away from the user.
  float ScrollWheel() const { return wheel_; }

  bool SupportsTouch() const { return supportsTouch_; }
  void SetSupportsTouch(bool supports) { supportsTouch_ = supports; }

  std::size_t QueuedCount() const { return queue_.size(); }

  // Every event the state takes from now on is also written to `record`, in the
  // order taken; nullptr stops. Refused events are not: they change nothing.
  void RecordInto(RecordWriter* record) { record_ = record; }

private:
  struct Tracked {
    Touch touch;
    glm::vec2 downAt{0.0F};
    bool drivesPointer = false;
  };
  struct LastTap {
    glm::vec2 downAt{0.0F};
    double liftedAt = 0.0;
    int count = 0;
  };

  // False: the event must wait for the next frame.
  bool ApplyOne(const InputEvent& event, double now);
  bool TouchDown(const InputEvent& event, double now);
  void TouchMove(const InputEvent& event);
  bool TouchLift(const InputEvent& event, double now);
  bool PointerDown(glm::vec2 at);
  bool PointerUp(glm::vec2 at);
  bool PointerCancel(glm::vec2 at);
  // The pointer ended a press this frame, released or not: it must show that
  // frame before it is pressed again.
  bool PointerEnded() const { return pointerWentUp_ || pointerCancelled_; }
  Tracked* Find(int fingerId);
  bool AnyTouchDown() const;

  std::vector<InputEvent> queue_;
  std::vector<Tracked> touches_;
  std::optional<LastTap> lastTap_;
  bool pointerWentDown_ = false;
  bool pointerWentUp_ = false;
  bool pointerCancelled_ = false;
  bool pointerHeld_ = false;
  glm::vec2 pointerPosition_{0.0F};
  float wheel_ = 0.0F;
  bool supportsTouch_ = false;
  RecordWriter* record_ = nullptr;
  bool reportedFullQueue_ = false;
  bool reportedNotANumber_ = false; // each said once for the life of the state
  bool reportedFarOff_ = false;
};

} // namespace engine
