#pragma once
// FrameInput: the touches, pointer and wheel of the frame, as the camera and touch
// components read them: the input stage of their own world, or a state with
// nothing down when the world runs without one (a tool, a test of other parts).

#include "engine/core/World.h"
#include "engine/input/InputStage.h"
#include "engine/input/InputState.h"

namespace game {

inline const engine::InputState& FrameInput(const engine::World& world) {
  const engine::InputStage* stage = world.FindStage<engine::InputStage>();
  return stage != nullptr ? stage->State() : engine::Input();
}

} // namespace game
