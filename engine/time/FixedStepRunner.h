#pragma once
// FixedStepRunner: drives a world frame after frame with the same step, so every
// test, simulation and bot run repeats frame for frame.
//
// Durations given to RunFor and RunUntil are seconds of the simulated clock at
// the fixed step (real time as the game sees it), not of game time: a paused
// game (time scale 0) still runs for as long as asked.

#include <cstdint>

namespace engine {

class World;

class FixedStepRunner {
public:
  static constexpr float kDefaultStep = 1.0F / 60.0F;

  // [Limit: step > 0]
  explicit FixedStepRunner(World& world, float step = kDefaultStep);

  float StepSeconds() const { return step_; }
  void Step() const;
  // Runs the number of frames that fill `seconds` (rounded to the nearest frame).
  void RunFor(double seconds) const;
  void RunFrames(std::uint64_t frames) const;

  // Steps until `condition()` holds, checked after each frame, or until
  // `limitSeconds` have run. Returns whether the condition held.
  template <class Condition>
  bool RunUntil(const Condition& condition, double limitSeconds) const {
    const std::uint64_t limit = FramesIn(limitSeconds);
    for (std::uint64_t frame = 0; frame < limit; ++frame) {
      Step();
      if (condition()) return true;
    }
    return false;
  }

  std::uint64_t FramesIn(double seconds) const;

private:
  World& world_;
  float step_;
};

} // namespace engine
