#pragma once
// Touch: one finger on the screen as a frame sees it.
//
// Screen positions are in pixels with the origin at the top-left corner and y
// growing downward, the same frame the camera layer converts from. A touch keeps
// its id from the frame it goes down until the frame after it ends.

#include <glm/vec2.hpp>

namespace engine {

enum class TouchPhase {
  Began,      // went down this frame; shows for exactly one frame
  Moved,      // moved since the last frame
  Stationary, // down, and where it was a frame ago
  Ended,      // lifted this frame; shows for exactly one frame, then the touch is gone
  Canceled,   // taken away by the system this frame (a call, a gesture); never counts as a tap
};

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0F};      // pixels
  glm::vec2 deltaPosition{0.0F}; // pixels moved since the last frame; zero in the frame it began
  int tapCount = 1;              // 2 for the second of two quick taps at one place, and so on
};

// Began, moved or stationary: the finger is on the glass.
inline bool IsDown(const Touch& touch) {
  return touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
}

} // namespace engine
