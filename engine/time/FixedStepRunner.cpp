/*
 * Turns a duration into a whole number of equal World::Frame calls, so the time simulated depends
 * on the step alone and not on how fast the loop runs.
 */
#include "engine/time/FixedStepRunner.h"

#include <cassert>
#include <cmath>

#include "engine/core/World.h"

namespace engine {

FixedStepRunner::FixedStepRunner(World& world, float step) : world_(world), step_(step) {
  assert(step > 0.0F && "FixedStepRunner: the step must be a positive number of seconds");
}

void FixedStepRunner::Step() const { world_.Frame(step_); }

std::uint64_t FixedStepRunner::FramesIn(double seconds) const {
  // The negated test also turns NaN into 0 frames.
  if (!(seconds > 0.0)) return 0;
  // At the default step 0.51 s is 30.6 frames, so 31 are run.
  return static_cast<std::uint64_t>(std::llround(seconds / static_cast<double>(step_)));
}

void FixedStepRunner::RunFor(double seconds) const { RunFrames(FramesIn(seconds)); }

void FixedStepRunner::RunFrames(std::uint64_t frames) const {
  for (std::uint64_t i = 0; i < frames; ++i) Step();
}

} // namespace engine
