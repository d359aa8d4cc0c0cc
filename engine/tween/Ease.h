#pragma once
// Ease curves: progress t in [0, 1] to an eased factor. 0 maps to 0 and 1 to 1;
// in between the back and spring curves leave [0, 1] on purpose (overshoot).

namespace engine {

enum class Ease {
  Default, // linear for value tweens, ease-out-expo for all others
  Linear,
  Spring,
  EaseInBack,
  EaseOutBack,
  EaseOutExpo,
};

float Evaluate(Ease ease, float t);

} // namespace engine
