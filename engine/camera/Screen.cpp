/*
 * Holds the one screen size, headless until SetSize takes another, and hands it out as ints or
 * floats.
 */
#include "engine/camera/Screen.h"

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine::screen {
namespace {

int width = kHeadlessWidth;
int height = kHeadlessHeight;

} // namespace

bool SetSize(int newWidth, int newHeight) {
  // Both are checked before either is written, so a refusal never pairs a new width with an old
  // height.
  if (newWidth <= 0 || newHeight <= 0) {
    log::Error(fmt::format("camera: screen size {}x{} refused (width and height must be above 0); keeping {}x{}",
                           newWidth, newHeight, width, height));
    return false;
  }
  width = newWidth;
  height = newHeight;
  return true;
}

void ResetSize() {
  width = kHeadlessWidth;
  height = kHeadlessHeight;
}

int Width() { return width; }
int Height() { return height; }
glm::vec2 Size() { return {static_cast<float>(width), static_cast<float>(height)}; }

} // namespace engine::screen
