#pragma once
// ScriptedInput: gestures for tests and the bot, played out as the events a
// window would send, one frame's worth at a time.
//
//   engine::ScriptedInput script;
//   script.Tap({360, 640}).Wait(10).Drag({100, 900}, {100, 300}, 20);
//   backend.Play(script, input.State());  // or script.FeedNextFrame(state) before each world.Frame
//
// Gestures follow one another on a timeline: each begins on the frame after the
// previous one ends. Two taps in a row are one frame apart, so they count as a
// double tap; put a Wait between them for two single taps. Each gesture gets
// fresh finger ids (from 1 up), the way a device numbers new fingers.
//
// Positions are screen pixels, origin top-left, y down. Frame counts are
// [Limit: 1 .. kMaxFrames].

#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/InputEvent.h"

namespace engine {

class InputState;

class ScriptedInput {
public:
  enum class Device { Touch, Mouse };
  static constexpr int kMaxFrames = 1'000'000;

  // Down on one frame, up on the next.
  ScriptedInput& Tap(glm::vec2 at, Device device = Device::Touch);
  // Down on one frame and held for `heldFrames` frames: the release comes on the
  // frame after the last held one.
  ScriptedInput& PressHoldRelease(glm::vec2 at, int heldFrames, Device device = Device::Touch);
  // Down at `from`; then `frames` frames each moving an equal step, the last
  // reaching `to`; up at `to` on the frame after.
  ScriptedInput& Drag(glm::vec2 from, glm::vec2 to, int frames, Device device = Device::Touch);
  // Two fingers about `centre`, `fromPixels` apart along the direction
  // `degrees` from screen x (clockwise, since y is down), going down together;
  // then `frames` frames each changing the distance by an equal step to
  // `toPixels`; both up on the frame after. The first finger (the lower id, and
  // the primary pointer) is the one on the side opposite the direction.
  ScriptedInput& Pinch(glm::vec2 centre, float fromPixels, float toPixels, int frames, float degrees = 0.0F);
  // `notches` of the wheel on each of `frames` frames.
  ScriptedInput& Wheel(float notches, int frames = 1);
  // Frames with no events.
  ScriptedInput& Wait(int frames);

  // Queues the next frame's events, if any are left; call once before each frame.
  void FeedNextFrame(InputState& input);
  std::size_t FramesLeft() const { return frames_.size() - next_; }
  bool Done() const { return FramesLeft() == 0; }

private:
  std::vector<InputEvent>& AddFrame();
  static int Checked(int frames);

  std::vector<std::vector<InputEvent>> frames_;
  std::size_t next_ = 0;
  int nextFinger_ = 1;
};

} // namespace engine
