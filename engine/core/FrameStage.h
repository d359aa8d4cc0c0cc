#pragma once
// FrameStage: a subsystem that takes its turn at a fixed point of every frame.
// Input dispatch, navigation and physics plug in here, so the frame order stays
// written in one place (World::Frame) while its parts live in their own folders.

namespace engine {

class World;

enum class StageSlot {
  Input,      // after the clock, before start steps: touches and presses
  Simulation, // after tweens, before after-frame steps: navigation, physics, trigger entries;
              // once per simulation step, which a long frame has several of (World.h)
};

class FrameStage {
public:
  virtual ~FrameStage() = default;
  virtual void Step(World& world) = 0;
  // The scene is about to be replaced: drop whatever refers to its objects.
  virtual void OnSceneUnload(World& /*world*/) {}
};

} // namespace engine
