#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {
// The usual overshoot of the back curves: about 10 % past the end.
constexpr float kBack = 1.70158F;
} // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0F, 1.0F);
  switch (ease) {
  case Ease::Default:
  case Ease::Linear:
    return t;
  case Ease::Spring: {
    // A damped sine that overshoots and settles on 1.
    const float pi = std::numbers::pi_v<float>;
    const float wave = std::sin(t * pi * (0.2F + 2.5F * t * t * t)) * std::pow(1.0F - t, 2.2F) + t;
    return wave * (1.0F + 1.2F * (1.0F - t));
  }
  case Ease::EaseInBack:
    return t * t * ((kBack + 1.0F) * t - kBack);
  case Ease::EaseOutBack: {
    const float u = t - 1.0F;
    return u * u * ((kBack + 1.0F) * u + kBack) + 1.0F;
  }
  case Ease::EaseOutExpo:
    return t >= 1.0F ? 1.0F : 1.0F - std::exp2(-10.0F * t);
  }
  return t;
}

} // namespace engine
