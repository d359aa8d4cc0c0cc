/*
 * Keeps an image's fill share within 0 to 1, both when it is set through SetFillAmount and when
 * OnCreate checks the value already in the field.
 */
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// NaN is tested first because clamp would hand it back unchanged.
float ClampFill(float amount) { return std::isnan(amount) ? 0.0F : std::clamp(amount, 0.0F, 1.0F); }

} // namespace

ENGINE_REGISTER_COMPONENT(UIImage);

void UIImage::SetFillAmount(float amount) { FillAmount = ClampFill(amount); }

void UIImage::OnCreate() {
  const float clamped = ClampFill(FillAmount);
  // NaN is unequal even to itself, so it is logged and replaced here too.
  if (clamped != FillAmount) {
    log::Error(
        fmt::format("ui: image '{}' has FillAmount {} outside [0, 1]; using {}", Object().Name(), FillAmount, clamped));
    FillAmount = clamped;
  }
}

} // namespace engine
