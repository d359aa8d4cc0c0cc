/*
 * Builds a timeline of per-frame event lists and plays it into an InputState one list at a time.
 * Gestures append their frames at the end, so chained calls play in the order they were written,
 * and more can be added after playback has begun. A press and its release go into separate frames,
 * so neither has to wait in the InputState queue for the other to be seen.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/input/InputState.h"

namespace engine {

// An out-of-range count stops a build with asserts on; with NDEBUG it is clamped, so 0 plays as 1
// frame.
int ScriptedInput::Checked(int frames) {
  assert(frames >= 1 && frames <= kMaxFrames && "ScriptedInput: give a gesture 1 to kMaxFrames frames");
  return std::clamp(frames, 1, kMaxFrames);
}

// The reference holds only until the next AddFrame, which may move the lists as the outer vector
// grows.
std::vector<InputEvent>& ScriptedInput::AddFrame() { return frames_.emplace_back(); }

ScriptedInput& ScriptedInput::Tap(glm::vec2 at, Device device) { return PressHoldRelease(at, 1, device); }

ScriptedInput& ScriptedInput::PressHoldRelease(glm::vec2 at, int heldFrames, Device device) {
  const int held = Checked(heldFrames);
  const int finger = nextFinger_++;
  AddFrame().push_back(device == Device::Touch ? InputEvent::TouchDown(finger, at) : InputEvent::PointerDown(at));
  // Starts at 1 because the down frame is itself the first held one: 3 held frames give the down,
  // two empty frames, then the up on the fourth.
  for (int i = 1; i < held; ++i) AddFrame();
  AddFrame().push_back(device == Device::Touch ? InputEvent::TouchUp(finger, at) : InputEvent::PointerUp(at));
  return *this;
}

// Takes `frames` + 2 frames in all: from (100, 900) to (100, 300) in 20 frames moves y by -30 each
// frame and fills 22.
ScriptedInput& ScriptedInput::Drag(glm::vec2 from, glm::vec2 to, int frames, Device device) {
  const int steps = Checked(frames);
  const int finger = nextFinger_++;
  AddFrame().push_back(device == Device::Touch ? InputEvent::TouchDown(finger, from) : InputEvent::PointerDown(from));
  for (int i = 1; i <= steps; ++i) {
    // Each point from the ends, not from the last point: no rounding drift, and the last is `to` exactly.
    const glm::vec2 at = i == steps ? to : from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
    AddFrame().push_back(device == Device::Touch ? InputEvent::TouchMove(finger, at) : InputEvent::PointerMove(at));
  }
  AddFrame().push_back(device == Device::Touch ? InputEvent::TouchUp(finger, to) : InputEvent::PointerUp(to));
  return *this;
}

ScriptedInput& ScriptedInput::Pinch(glm::vec2 centre, float fromPixels, float toPixels, int frames, float degrees) {
  const int steps = Checked(frames);
  const float radians = degrees * std::numbers::pi_v<float> / 180.0F;
  const glm::vec2 direction{std::cos(radians), std::sin(radians)};
  const int first = nextFinger_++;
  const int second = nextFinger_++;
  // Half the distance goes to each side, so the midpoint stays on `centre`: 200 pixels puts the
  // fingers 100 either way.
  const auto apart = [&](float pixels) { return direction * (pixels * 0.5F); };

  std::vector<InputEvent>& down = AddFrame();
  down.push_back(InputEvent::TouchDown(first, centre - apart(fromPixels)));
  down.push_back(InputEvent::TouchDown(second, centre + apart(fromPixels)));
  for (int i = 1; i <= steps; ++i) {
    const float pixels =
        i == steps ? toPixels
                   : fromPixels + (toPixels - fromPixels) * (static_cast<float>(i) / static_cast<float>(steps));
    std::vector<InputEvent>& move = AddFrame();
    move.push_back(InputEvent::TouchMove(first, centre - apart(pixels)));
    move.push_back(InputEvent::TouchMove(second, centre + apart(pixels)));
  }
  std::vector<InputEvent>& up = AddFrame();
  up.push_back(InputEvent::TouchUp(first, centre - apart(toPixels)));
  up.push_back(InputEvent::TouchUp(second, centre + apart(toPixels)));
  return *this;
}

ScriptedInput& ScriptedInput::Wheel(float notches, int frames) {
  const int count = Checked(frames);
  for (int i = 0; i < count; ++i) AddFrame().push_back(InputEvent::Wheel(notches));
  return *this;
}

ScriptedInput& ScriptedInput::Wait(int frames) {
  const int count = Checked(frames);
  for (int i = 0; i < count; ++i) AddFrame();
  return *this;
}

void ScriptedInput::FeedNextFrame(InputState& input) {
  if (Done()) return;
  for (const InputEvent& event : frames_[next_]) input.Queue(event);
  // Played frames are let go: a bot's long script holds only what is still to come.
  frames_[next_] = {};
  // The emptied lists stay in the outer vector, so next_ remains a valid index and FramesLeft
  // stays a plain subtraction.
  ++next_;
}

} // namespace engine
