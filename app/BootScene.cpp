/*
 * Registers under kBootScene a builder that makes one object, whose component logs once at start
 * and then after every one-second wait, in a sequence with no end of its own.
 */
#include "app/BootScene.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace app {
namespace {

class Heartbeat : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<Heartbeat>& type) { type.Name("Heartbeat"); }

  void OnStart() override {
    engine::log::Info("boot: scene started");
    StartSequence(Beat());
  }

private:
  engine::Sequence Beat() {
    // Counts finished waits, so the first line reads 1.
    for (int second = 1;; ++second) {
      co_await engine::WaitSeconds(1.0F);
      engine::log::Info(fmt::format("boot: {} s of game time, frame {}", second, Time().Frame()));
    }
  }
};

} // namespace

void AddBootScene(engine::World& world) {
  world.Scenes().Add(kBootScene, [](engine::World& w) { w.CreateObject("Boot").AddComponent<Heartbeat>(); });
}

} // namespace app
