/*
 * Logs the object's name at start, then the clock's time and frame after each wait of Interval
 * seconds.
 */
#include "app/Heartbeat.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace app {

ENGINE_REGISTER_COMPONENT(Heartbeat);

void Heartbeat::OnStart() {
  engine::log::Info(fmt::format("heartbeat: '{}' started", Object().Name()));
  // Zero, negative or NaN leaves just the start line.
  if (Interval > 0.0F) StartSequence(Beat());
}

engine::Sequence Heartbeat::Beat() {
  for (;;) {
    co_await engine::WaitSeconds(Interval);
    engine::log::Info(fmt::format("heartbeat: {:.2f} s of game time, frame {}", Time().Time(), Time().Frame()));
  }
}

} // namespace app
