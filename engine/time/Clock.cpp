#include "engine/time/Clock.h"

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine {

void Clock::SetTimeScale(float scale) {
  if (!(scale >= 0.0F)) {
    log::Error(fmt::format("clock: time scale {} refused, it stays {}", scale, timeScale_));
    return;
  }
  timeScale_ = scale;
}

void Clock::Advance(float realSeconds) {
  if (!(realSeconds >= 0.0F)) realSeconds = 0.0F;
  ++frame_;
  realDeltaTime_ = realSeconds;
  realTime_ += realSeconds;
  deltaTime_ = realSeconds * timeScale_;
  time_ += deltaTime_;
}

} // namespace engine
