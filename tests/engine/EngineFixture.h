#pragma once
// Shared set-up for engine tests: a fresh world at the fixed step, a captured log,
// a fixed random seed, and class-wide fields reset before and after each test.

#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/FixedStepRunner.h"

namespace engine::testing {

// Vectors equal within `tolerance` in every coordinate, with a readable failure.
inline ::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4F) {
  if (glm::all(glm::epsilonEqual(actual, expected, tolerance))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Resets the class-wide fields of every component type that declares them.
inline void ResetStatics() { ComponentType::ResetAllStatics(); }

// What test components did, in the order they did it (Probe writes "name:step").
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class EngineTest : public ::testing::Test {
protected:
  EngineTest() {
    ResetStatics();
    Journal().clear();
    Random::Seed(1);
  }
  ~EngineTest() override { ResetStatics(); }

  void Frames(std::uint64_t count) { runner.RunFrames(count); }

  CaptureSink log;
  World world;
  FixedStepRunner runner{world};
};

// A component that writes every lifecycle step it takes to the Journal.
class Probe : public Component {
public:
  explicit Probe(std::string label = "probe") : name(std::move(label)) {}
  static void Describe(TypeBuilder<Probe>& type) {
    type.Name("Probe");
    type.Method<&Probe::Ping>("Ping");
    type.Method<&Probe::Take>("Take");
  }

  void OnCreate() override { Note("create"); }
  void OnActivate() override { Note("activate"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override { Note("frame"); }
  void OnAfterFrame() override { Note("after"); }
  void OnDeactivate() override { Note("deactivate"); }
  void OnRemove() override { Note("remove"); }

  void Ping() { Note("ping"); }
  void Take(float value) { taken.push_back(value); }

  std::string name;
  std::vector<float> taken;

private:
  void Note(const char* step) const { Journal().push_back(name + ":" + step); }
};

} // namespace engine::testing
