#pragma once
// Heartbeat: logs the game time at a steady interval. The start scene carries
// one, so a headless run shows that the frame, the clock and timed sequences run.

#include "engine/core/Component.h"

namespace app {

class Heartbeat : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<Heartbeat>& type) {
    type.Name("Heartbeat");
    type.Field<&Heartbeat::Interval>("Interval");
  }

  void OnStart() override;

  float Interval = 1.0F; // game seconds between two lines

private:
  engine::Sequence Beat();
};

} // namespace app
