#pragma once
// Shared set-up for the camera and touch components: a world of its own with an
// input stage, fingers put down, moved and lifted one frame at a time, the screen
// at its headless 720x1280 and class-wide fields (GameManager's flags, PinchZoom's
// prevPos) reset around each test.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputStage.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/time/FixedStepRunner.h"
#include "tests/engine/EngineFixture.h"

namespace game::testing {

using engine::testing::Near;

class TouchTest : public ::testing::Test {
protected:
  static constexpr float kStep = engine::FixedStepRunner::kDefaultStep;

  TouchTest() {
    engine::ComponentType::ResetAllStatics();
    engine::screen::ResetSize();
    world.AddStage(engine::StageSlot::Input, input);
  }
  ~TouchTest() override {
    engine::ComponentType::ResetAllStatics();
    engine::screen::ResetSize();
  }

  engine::InputState& State() { return input.State(); }

  // Events for the next frame; fingers are named by their ids.
  void Down(int finger, glm::vec2 at) { State().Queue(engine::InputEvent::TouchDown(finger, at)); }
  void Move(int finger, glm::vec2 to) { State().Queue(engine::InputEvent::TouchMove(finger, to)); }
  void Up(int finger, glm::vec2 at) { State().Queue(engine::InputEvent::TouchUp(finger, at)); }
  void Wheel(float notches) { State().Queue(engine::InputEvent::Wheel(notches)); }

  void Frame(float seconds = kStep) { world.Frame(seconds); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Runs a frame per frame of the script, until it is all played.
  void Play(engine::ScriptedInput script) {
    while (!script.Done()) {
      script.FeedNextFrame(State());
      Frame();
    }
  }

  engine::Camera& MakeCamera(const char* name, const glm::vec3& position, const glm::vec3& euler) {
    engine::SceneObject& object = world.CreateObject(name);
    object.SetLocalPosition(position);
    object.SetLocalEulerAngles(euler);
    return object.AddComponent<engine::Camera>();
  }

  engine::CaptureSink log;
  // Before the world, which it outlives.
  engine::InputStage input;
  engine::World world;
};

} // namespace game::testing
