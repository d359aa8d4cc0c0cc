/*
 * Checks what a scene load replaces and what outlives it. The fixture registers two scenes as
 * functions that fill the world: "Game" holds a Manager, whose class-wide fields show what a load
 * leaves alone, and "Promo" holds a Probe, which journals its steps. LoadSceneNow acts at once,
 * while LoadScene and ReloadScene wait for the end of the frame, so those tests run a frame before
 * looking at the result.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

// A component with class-wide fields, as the game's managers have.
class Manager : public Component {
public:
  static void Describe(TypeBuilder<Manager>& type) {
    type.Name("Manager");
    // Registers the function that ResetStatics runs; a field left out here would carry its value
    // into the next test.
    type.Statics([] {
      Instance = nullptr;
      Attempts = 0;
      Running = false;
    });
  }
  void OnCreate() override {
    Instance = this;
    ++Attempts;
  }
  void OnFrame() override { Running = true; }

  static inline Handle<Manager> Instance;
  static inline int Attempts = 0;
  static inline bool Running = false;
};

class SceneLoad : public EngineTest {
protected:
  SceneLoad() {
    world.Scenes().Add("Game", [](World& w) { w.CreateObject("GameManager").AddComponent<Manager>(); });
    world.Scenes().Add("Promo", [](World& w) { w.CreateObject("Stage").AddComponent<Probe>("stage"); });
  }
};

TEST_F(SceneLoad, ReloadByNameHappensAtTheEndOfTheFrameWithFreshObjects) {
  world.LoadSceneNow("Game");
  Handle<Manager> first = Manager::Instance;
  Frames(1);
  EXPECT_TRUE(world.ReloadScene());
  EXPECT_EQ(Manager::Instance, first) << "not before the frame ends";
  Frames(1);
  // The handle turns false once the Manager it refers to is gone, so it can be tested after the
  // load.
  EXPECT_FALSE(first);
  ASSERT_TRUE(Manager::Instance);
  EXPECT_NE(Manager::Instance, first);
  EXPECT_EQ(world.SceneName(), "Game");
  EXPECT_EQ(world.RootCount(), 1U);
}

TEST_F(SceneLoad, ClassWideFieldsSurviveAReload) {
  world.LoadSceneNow("Game");
  Frames(1);
  ASSERT_TRUE(Manager::Running);
  world.ReloadScene();
  Frames(1);
  // OnCreate counted once for the first load and once for the reload; had the reload reset the
  // fields, this would be 1.
  EXPECT_EQ(Manager::Attempts, 2);
  EXPECT_TRUE(Manager::Running);
}

TEST_F(SceneLoad, ResetStaticsClearsClassWideFieldsBetweenTests) {
  world.LoadSceneNow("Game");
  ASSERT_EQ(Manager::Attempts, 1) << "the fixture reset what the previous test left";
  ResetStatics();
  EXPECT_EQ(Manager::Attempts, 0);
  EXPECT_FALSE(Manager::Instance);
}

TEST_F(SceneLoad, ObjectsMarkedToStaySurviveAndTheRestGo) {
  world.LoadSceneNow("Game");
  SceneObject& relay = world.CreateObject("AnalyticsRelay");
  relay.AddComponent<Probe>("relay");
  world.KeepAcrossLoads(relay);
  Handle<SceneObject> relayHandle = relay;
  Handle<Manager> manager = Manager::Instance;
  Frames(1);
  // Drops the relay's creation and first-frame entries, so the list below covers just the frame of
  // the load.
  Journal().clear();

  world.LoadScene("Promo");
  Frames(1);
  EXPECT_TRUE(relayHandle);
  EXPECT_FALSE(manager);
  EXPECT_EQ(world.SceneName(), "Promo");
  // The relay finishes its frame before the scene changes. The new stage is created and activated
  // at the end of that frame, but starts in a later one.
  EXPECT_THAT(Journal(), ElementsAre("relay:frame", "relay:after", "stage:create", "stage:activate"))
      << "the survivor gets no second creation step";
}

TEST_F(SceneLoad, UnknownSceneIsLoggedAndTheCurrentOneStays) {
  world.LoadSceneNow("Game");
  Handle<Manager> manager = Manager::Instance;
  // The name is misspelt on purpose. The frame that follows would carry out a load wrongly left
  // waiting.
  EXPECT_FALSE(world.LoadScene("Gmae"));
  Frames(1);
  EXPECT_TRUE(manager);
  EXPECT_TRUE(log.Contains("no scene named 'Gmae'"));
}

} // namespace
} // namespace engine::testing
