#include "engine/platform/EngineStages.h"

#include "engine/core/World.h"

namespace engine {

void EngineStages::AddTo(World& world) {
  world.AddStage(StageSlot::Input, input);
  world.AddStage(StageSlot::Input, dispatch);
  // Navigation moves the characters before physics reads where their colliders are.
  world.AddStage(StageSlot::Simulation, navigation);
  world.AddStage(StageSlot::Simulation, physics);
}

void EngineStages::RemoveFrom(World& world) {
  world.RemoveStage(physics);
  world.RemoveStage(navigation);
  world.RemoveStage(dispatch);
  world.RemoveStage(input);
}

} // namespace engine
