#pragma once
// EngineStages: the frame stages every game world runs, in their order: input,
// the press dispatch, navigation, physics. The game and the tests that play the
// real scene set a world up with the same bundle, so both run the same frame.
//
//   engine::EngineStages stages;   // outlives the world's frames
//   stages.AddTo(world);
//   backend.Play(script, stages.input.State());

#include "engine/input/InputStage.h"
#include "engine/input/PointerDispatch.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"

namespace engine {

class World;

struct EngineStages {
  InputStage input;
  PointerDispatch dispatch;
  Navigation navigation;
  Physics physics;

  void AddTo(World& world);
  void RemoveFrom(World& world);
};

} // namespace engine
