/*
 * Checks when a scene load takes effect and what outlives it. LoadSceneNow builds a scene at once,
 * while LoadScene and ReloadScene leave the work to the end of the frame, when the old objects go
 * and the registered builder makes new ones. Manager shows through its class-wide fields how often
 * it was built; Asker requests a load from inside another load, which has to be refused.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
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
    // ResetStatics runs this function, which is how fields that outlive a world are kept from
    // carrying over between tests.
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

  // A handle, not a pointer, so it reads none once the manager is removed.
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
  EXPECT_EQ(Manager::Attempts, 2);
  // The new manager has had no frame step yet, since it is made at the end of the frame; true is
  // what the former one left.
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
  Journal().clear();

  world.LoadScene("Promo");
  Frames(1);
  EXPECT_TRUE(relayHandle);
  EXPECT_FALSE(manager);
  EXPECT_EQ(world.SceneName(), "Promo");
  // Scene work comes after the frame's own steps, so the stage is created and activated but has no
  // frame step until the next one.
  EXPECT_THAT(Journal(), ElementsAre("relay:frame", "relay:after", "stage:create", "stage:activate"))
      << "the survivor gets no second creation step";
}

TEST_F(SceneLoad, UnknownSceneIsLoggedAndTheCurrentOneStays) {
  world.LoadSceneNow("Game");
  Handle<Manager> manager = Manager::Instance;
  EXPECT_FALSE(world.LoadScene("Gmae"));
  Frames(1);
  EXPECT_TRUE(manager);
  EXPECT_TRUE(log.Contains("no scene named 'Gmae'"));
}

// Asks for a scene from one of its lifecycle steps.
class Asker : public Component {
public:
  enum class When { Create, Remove };
  Asker(When when, std::string scene) : when_(when), scene_(std::move(scene)) {}
  void OnCreate() override {
    if (when_ == When::Create) Ask();
  }
  void OnRemove() override {
    if (when_ == When::Remove) Ask();
  }
  // Static because the test reads them when the asking component may be gone; with no Describe
  // here they are reset by hand for each case.
  static inline int asks = 0;
  static inline bool granted = true;

private:
  void Ask() {
    ++asks;
    granted = GetWorld().LoadScene(scene_);
  }
  When when_;
  std::string scene_;
};

TEST_F(SceneLoad, ARequestMadeWhileALoadIsAppliedIsRefusedNotRepeatedAFrameLater) {
  struct Case {
    const char* name;
    Asker::When when;
    const char* asked;
  };
  const Case cases[] = {
      {"removal step of the scene going", Asker::When::Remove, "Game"},
      {"creation step of the scene coming", Asker::When::Create, "Game"},
      {"creation step asking for its own scene", Asker::When::Create, "Promo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a world of its own, so the builders' reference to c does not outlast the case.
    World w;
    CaptureSink lines;
    w.Scenes().Add("Game", [&c](World& at) {
      at.CreateObject("GameManager").AddComponent<Manager>();
      if (c.when == Asker::When::Remove) at.CreateObject("Leaver").AddComponent<Asker>(c.when, c.asked);
    });
    w.Scenes().Add("Promo", [&c](World& at) {
      if (c.when == Asker::When::Create) at.CreateObject("Eager").AddComponent<Asker>(c.when, c.asked);
    });
    ASSERT_TRUE(w.LoadSceneNow("Game"));
    // Game's first build counted one attempt; from zero, another manager would show that Game was
    // loaded again.
    Manager::Attempts = 0;
    Asker::asks = 0;
    Asker::granted = true;
    const FixedStepRunner run(w);

    ASSERT_TRUE(w.LoadScene("Promo"));
    run.Step();
    EXPECT_EQ(w.SceneName(), "Promo");
    EXPECT_FALSE(Asker::granted) << "the asker is told";
    EXPECT_TRUE(
        lines.Contains(fmt::format("scene: load of '{}' refused, asked for while 'Promo' is being loaded", c.asked)));
    run.RunFrames(3);
    EXPECT_EQ(w.SceneName(), "Promo") << "no load follows a frame later";
    EXPECT_EQ(Manager::Attempts, 0);
    // The last case needs this count: reloading Promo leaves the name unchanged but would build
    // the asker again and raise it to 2.
    EXPECT_EQ(Asker::asks, 1) << "the scene that asked was built once";
  }
}

} // namespace
} // namespace engine::testing
