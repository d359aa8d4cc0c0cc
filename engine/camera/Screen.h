#pragma once
// The screen: the size in pixels that every camera conversion maps onto. One per
// process, like the device it stands for; a window sets it when it opens or
// resizes, and until then (and in every headless run) it is a 720x1280 portrait
// phone screen.
//
// Screen points are pixels with the origin at the top-left corner and y growing
// downwards: (0, 0) is the top-left corner, (Width, Height) the bottom-right one,
// the centre is (Width / 2, Height / 2). Touches and the pointer use the same
// points. (UIRect lays out the canvas from the lower-left corner with y up: a
// screen point at y is canvas y = Height - y.)

#include <glm/vec2.hpp>

namespace engine::screen {

inline constexpr int kHeadlessWidth = 720;   // pixels
inline constexpr int kHeadlessHeight = 1280; // pixels

// Refuses a width or height that is not above 0 (a minimised window reports
// 0x0): logs it and keeps the size it had, so no conversion divides by zero.
// Returns whether the size was taken. [Limit: width > 0, height > 0]
bool SetSize(int width, int height);
// Back to the headless 720x1280, for tests.
void ResetSize();

int Width();
int Height();
// Width and height as floats, for the conversions.
glm::vec2 Size();

} // namespace engine::screen
