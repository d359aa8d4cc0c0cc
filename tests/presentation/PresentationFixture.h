#pragma once
// A small world for the presentation components: the engine's stages (physics
// among them) ahead of the world, a captured log, and class-wide fields reset
// around each test. The game manager that billboards face is a GameManager on an
// object that stays switched off, so none of its level start runs; its Instance
// is set by hand.

#include <gtest/gtest.h>

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/EngineStages.h"
#include "engine/time/FixedStepRunner.h"
#include "game/GameManager.h"
#include "tests/engine/EngineFixture.h"

namespace game::testing {

using engine::testing::Near;

class PresentationTest : public ::testing::Test {
protected:
  PresentationTest() {
    engine::ComponentType::ResetAllStatics();
    stages.AddTo(world);
  }
  ~PresentationTest() override { engine::ComponentType::ResetAllStatics(); }

  // The object billboards face, at `position`.
  engine::SceneObject& MakeGameManager(const glm::vec3& position) {
    engine::SceneObject& camera = world.CreateObject("Main Camera");
    camera.SetActive(false);
    camera.SetPosition(position);
    GameManager::Instance = &camera.AddComponent<GameManager>();
    return camera;
  }

  void Frames(std::uint64_t count) { runner.RunFrames(count); }

  engine::CaptureSink log;
  engine::EngineStages stages; // before the world, which leaves them as it goes
  engine::World world;
  engine::FixedStepRunner runner{world};
};

} // namespace game::testing
