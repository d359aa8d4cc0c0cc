#include "engine/time/Clock.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine {

void Clock::SetTimeScale(float scale) {
  if (!(scale >= 0.0F) || std::isinf(scale)) {
    log::Error(fmt::format("clock: time scale {} refused, it stays {}", scale, timeScale_));
    return;
  }
  timeScale_ = scale;
}

void Clock::Advance(float realSeconds) {
  // A clock that went back, a broken timer or an endless stall: the frame still
  // counts, but no time passes, so nothing that waits on time is thrown off.
  if (!(realSeconds >= 0.0F) || std::isinf(realSeconds)) realSeconds = 0.0F;
  ++frame_;
  realDeltaTime_ = realSeconds;
  realTime_ += realSeconds;
  deltaTime_ = realSeconds * timeScale_;
  simulationDeltaTime_ = deltaTime_;
  time_ += deltaTime_;
}

} // namespace engine
