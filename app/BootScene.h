#pragma once
// The scene the headless runner plays until the game's own scenes exist: one
// object whose heartbeat proves the frame, the clock and timed sequences run.

namespace engine {
class World;
}

namespace app {
inline constexpr const char* kBootScene = "Boot";
void AddBootScene(engine::World& world);
} // namespace app
