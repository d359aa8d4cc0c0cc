/*
 * Drives worlds through scene loads, switches, template copies and frames, and checks which
 * lifecycle steps run and in what order. Probe components and stage objects push a text entry to
 * the shared Journal() as each step runs, and a test compares the whole list, so an extra or
 * missing step fails as surely as a misplaced one. Tests clear the journal between phases, which
 * limits an expectation to what ran since the last clear. Worlds made inside a test write to the
 * same journal as the fixture's. The last test also records the simulation time handed to each
 * step.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Lifecycle = EngineTest;

// The steps the journal has for one probe, in order.
std::vector<std::string> StepsOf(const std::string& name) {
  std::vector<std::string> steps;
  // The colon belongs to the match: "a" takes "a:start" but not "a.child:start". The name and its
  // colon are then cut off, which leaves "start".
  for (const std::string& entry : Journal())
    if (entry.starts_with(name + ":")) steps.push_back(entry.substr(name.size() + 1));
  return steps;
}

void BuildPair(World& w) {
  SceneObject& a = w.CreateObject("A");
  a.AddComponent<Probe>("a");
  SceneObject& child = w.CreateObject("AChild", &a);
  child.AddComponent<Probe>("a.child");
  w.CreateObject("B").AddComponent<Probe>("b");
}

TEST_F(Lifecycle, SceneLoadRunsCreationInFileOrderDepthFirstThenStartBeforeFirstFrame) {
  world.Scenes().Add("Pair", BuildPair);
  world.LoadSceneNow("Pair");
  // Each component gets both its steps before the next component gets its first, and loading alone
  // produces no start step.
  EXPECT_THAT(Journal(),
              ElementsAre("a:create", "a:activate", "a.child:create", "a.child:activate", "b:create", "b:activate"));
  // Drops the creation entries, so the next list holds the two frames alone.
  Journal().clear();
  Frames(2);
  EXPECT_THAT(Journal(), ElementsAre("a:start", "a.child:start", "b:start", // frame 1: start steps,
                                     "a:frame", "a.child:frame", "b:frame", // then every frame step,
                                     "a:after", "a.child:after", "b:after", // then every after-frame step
                                     "a:frame", "a.child:frame", "b:frame", // frame 2: no second start
                                     "a:after", "a.child:after", "b:after"));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedAtItsFirstActivationAndReactivatedEachTime) {
  SceneObject& page = world.CreateObject("Page");
  // Must come before the probe is added: on an active object, adding a component runs its create
  // and activate steps at once.
  page.SetActive(false);
  page.AddComponent<Probe>("page");
  Frames(1);
  EXPECT_THAT(Journal(), IsEmpty()) << "nothing runs on an object that was never active";

  page.SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("page:create", "page:activate"));
  Journal().clear();
  page.SetActive(false);
  page.SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("page:deactivate", "page:activate")) << "no second creation step";
  Journal().clear();
  Frames(1);
  // The off and on switch before the first frame does not use up or double the start step; it
  // still comes once, ahead of the frame step.
  EXPECT_THAT(Journal(), ElementsAre("page:start", "page:frame", "page:after"));
}

TEST_F(Lifecycle, SwitchedOffObjectsAndDisabledComponentsTakeNoFrameSteps) {
  SceneObject& shop = world.CreateObject("Shop");
  Probe& shelf = world.CreateObject("Shelf", &shop).AddComponent<Probe>("shelf");
  Probe& door = shop.AddComponent<Probe>("door");
  Frames(1);
  Journal().clear();

  shop.SetActive(false);
  // The parent's component goes first although the shelf's was added earlier: the order follows
  // the tree, not the order of adding.
  EXPECT_THAT(Journal(), ElementsAre("door:deactivate", "shelf:deactivate"));
  Journal().clear();
  Frames(1);
  EXPECT_THAT(Journal(), IsEmpty());

  shop.SetActive(true);
  door.SetEnabled(false);
  // Drops the entries from switching the shop on and the door off, so that only the frame's own
  // steps are compared.
  Journal().clear();
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("shelf:frame", "shelf:after"));
  // The door's object is on again here, so a component's own switch is enough to make it inactive.
  EXPECT_FALSE(door.IsActive());
  EXPECT_TRUE(shelf.IsActive());
}

TEST_F(Lifecycle, AComponentSwitchedOffBeforeItsFirstFrameStartsInTheFrameAfterItIsFirstOn) {
  using Switch = void (*)(SceneObject & parent, SceneObject & object, Probe & probe, bool on);
  struct Case {
    const char* name;
    Switch flip;
  };
  // Three ways to turn the same probe off: by itself, by its object and by the object's parent.
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Switch.
  const Case cases[] = {
      {"component disabled", [](SceneObject&, SceneObject&, Probe& p, bool on) { p.SetEnabled(on); }},
      {"object switched off", [](SceneObject&, SceneObject& o, Probe&, bool on) { o.SetActive(on); }},
      {"parent switched off", [](SceneObject& p, SceneObject&, Probe&, bool on) { p.SetActive(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    const FixedStepRunner run(w);
    SceneObject& parent = w.CreateObject("Parent");
    SceneObject& object = w.CreateObject("Object", &parent);
    Probe& probe = object.AddComponent<Probe>("p");
    w.CreateObject("Bystander").AddComponent<Probe>("b"); // starts while p is off
    // The probe was created and activated when it was added, but no frame has run, so its start
    // step is still owed. The clear that follows drops those first entries.
    c.flip(parent, object, probe, false);
    Journal().clear();
    run.RunFrames(3);
    EXPECT_THAT(StepsOf("p"), IsEmpty()) << "no start step while off";

    c.flip(parent, object, probe, true);
    EXPECT_THAT(StepsOf("p"), ElementsAre("activate")) << "switching on is not the first frame";
    run.RunFrames(2);
    // The first of the two frames gives start, frame and after, the second only frame and after.
    EXPECT_THAT(StepsOf("p"), ElementsAre("activate", "start", "frame", "after", "frame", "after"));
  }
}

TEST_F(Lifecycle, ComponentAddedToAnActiveObjectIsCreatedAtOnceAndStartsNextFrame) {
  SceneObject& object = world.CreateObject("Object");
  object.AddComponent<Probe>("late");
  EXPECT_THAT(Journal(), ElementsAre("late:create", "late:activate"));
  Journal().clear();
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("late:start", "late:frame", "late:after"));
}

// A component that copies a template from its own per-frame step.
class Spawner : public Component {
public:
  // Keeps a reference, not a copy, so the template has to outlive every frame in which the copy
  // may still be made.
  explicit Spawner(const Template& source) : source_(source) {}
  void OnFrame() override {
    if (!spawned_) {
      // Makes the copy a one-time act: later frame steps find the flag set and write nothing.
      spawned_ = true;
      Journal().push_back("spawner:copy");
      copy = &GetWorld().Instantiate(source_);
      Journal().push_back("spawner:copied");
    }
  }
  // Null until the first frame step has run. It only points at the copy's root.
  SceneObject* copy = nullptr;

private:
  const Template& source_;
  bool spawned_ = false;
};

TEST_F(Lifecycle, TemplateCopyRunsCreationStepsDuringTheCopyAndStartsNextFrame) {
  const Template coin("Coin", [](World& w) -> SceneObject& {
    SceneObject& root = w.CreateObject("Coin");
    root.AddComponent<Probe>("coin");
    SceneObject& shine = w.CreateObject("Shine", &root);
    shine.SetActive(false);
    shine.AddComponent<Probe>("shine");
    return root;
  });
  Spawner& spawner = world.CreateObject("Spawner").AddComponent<Spawner>(coin);
  Frames(1);
  // The coin's entries lie between the spawner's two, so its creation steps ran inside
  // Instantiate. No "coin:frame" follows, although the copy was made during that frame's frame
  // steps.
  EXPECT_THAT(Journal(), ElementsAre("spawner:copy", "coin:create", "coin:activate", "spawner:copied"))
      << "a component added mid-build waits for the whole tree; the inactive child waits for its activation";
  Journal().clear();
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("coin:start", "coin:frame", "coin:after"));

  // Two copies are two independent trees.
  SceneObject& second = world.Instantiate(coin);
  EXPECT_NE(&second, spawner.copy);
  // Compares the children as well, since two separate roots could still share a child.
  EXPECT_NE(&second.Child(0), &spawner.copy->Child(0));
}

TEST_F(Lifecycle, TemplateCopyUnderAParentKeepsItsLocalPose) {
  const Template marker("Marker", [](World& w) -> SceneObject& {
    SceneObject& root = w.CreateObject("Marker");
    root.SetLocalPosition({1, 0, 0});
    return root;
  });
  SceneObject& parent = world.CreateObject("Parent");
  parent.SetLocalPosition({10, 0, 0});
  SceneObject& copy = world.Instantiate(marker, &parent);
  EXPECT_EQ(copy.Parent(), &parent);
  // The copy's local 1 is added to the parent's 10, giving 11 in the world. Had the copy kept its
  // world position instead, this would be 1.
  EXPECT_EQ(copy.Position(), glm::vec3(11, 0, 0));
}

// A creation step that copies a template: the nested copy finishes first.
class LayoutMaker : public Component {
public:
  explicit LayoutMaker(const Template& layout) : layout_(layout) {}
  void OnCreate() override {
    Journal().push_back("maker:create");
    // The copy's create and activate steps run before this call returns, which puts them between
    // the two maker entries.
    GetWorld().Instantiate(layout_);
    Journal().push_back("maker:copied");
  }

private:
  const Template& layout_;
};

TEST_F(Lifecycle, CreationStepCanCopyATemplateWhileTheSceneLoads) {
  const Template layout("Layout", [](World& w) -> SceneObject& {
    SceneObject& root = w.CreateObject("Layout");
    root.AddComponent<Probe>("layout");
    return root;
  });
  // The builder holds layout by reference, so the scene can only be loaded while that local is
  // alive.
  world.Scenes().Add("Game", [&layout](World& w) {
    w.CreateObject("Pages").AddComponent<Probe>("pages");
    w.CreateObject("Manager").AddComponent<LayoutMaker>(layout);
    w.CreateObject("Sound").AddComponent<Probe>("sound");
  });
  world.LoadSceneNow("Game");
  // "sound" comes last: the nested copy is complete before the load moves on to the next object of
  // the scene.
  EXPECT_THAT(Journal(), ElementsAre("pages:create", "pages:activate", "maker:create", "layout:create",
                                     "layout:activate", "maker:copied", "sound:create", "sound:activate"));
}

// Frame order, once: each part of the frame writes where it ran.
class OrderProbe : public Component {
public:
  // The names given here are the strings OnStart passes for the delayed call and the tween, so a
  // rename has to be made in both places.
  static void Describe(TypeBuilder<OrderProbe>& type) {
    type.Method<&OrderProbe::Called>("Called");
    type.Method<&OrderProbe::Tweened>("Tweened");
  }
  // Sets off a sequence, a delayed call and a tween in frame 1, and all three first show up in
  // frame 2. Even a delay of 0 seconds waits for the next frame, and the tween's 10 seconds keep
  // it running throughout the test.
  void OnStart() override {
    Journal().push_back("start");
    StartSequence(Steps());
    CallLater("Called", 0.0F);
    Tweens().Start({.kind = TweenKind::Value, .target = Object(), .duration = 10.0F, .onStep = "Tweened"});
  }
  void OnFrame() override { Journal().push_back("frame"); }
  void OnAfterFrame() override { Journal().push_back("after"); }
  void Called() { Journal().push_back("delayed call"); }
  void Tweened(float /*value*/) { Journal().push_back("tween"); }

private:
  Sequence Steps() {
    // Everything below this line runs in the following frame, after the frame steps and before
    // delayed calls.
    co_await NextFrame();
    Journal().push_back("sequence");
  }
};

class StageProbe : public FrameStage {
public:
  // Only the pointer is kept, so the label must outlive the stage; string literals do.
  explicit StageProbe(const char* label) : label_(label) {}
  void Step(World& /*world*/) override { Journal().push_back(label_); }

private:
  const char* label_;
};

TEST_F(Lifecycle, OneFrameRunsItsPartsInTheDocumentedOrder) {
  StageProbe input("input");
  StageProbe simulation("simulation");
  world.AddStage(StageSlot::Input, input);
  world.AddStage(StageSlot::Simulation, simulation);
  world.CreateObject("Order").AddComponent<OrderProbe>();
  Frames(2);
  EXPECT_THAT(Journal(), ElementsAre("input", "start", "frame", "simulation", "after", // frame 1
                                     "input", "frame", "sequence", "delayed call", "tween", "simulation", "after"));
}

// The simulation time each Simulation stage step was given, and the frame's.
class SimulationProbe : public FrameStage {
public:
  // Runs once per simulation step, so a frame cut into three parts adds three entries to the
  // journal and to both lists, which stay equally long.
  void Step(World& world) override {
    Journal().push_back("simulation");
    given.push_back(world.GetClock().SimulationDeltaTime());
    frames.push_back(world.GetClock().DeltaTime());
  }
  std::vector<float> given;
  std::vector<float> frames;
};

TEST_F(Lifecycle, ALongFrameIsSimulatedInEqualStepsNoLongerThanTheDefaultAtItsPlaceInTheFrame) {
  constexpr float kMax = World::kMaxSimulationStep;
  const struct {
    const char* what;
    float frame; // real seconds
    float timeScale;
    // The count is the frame's game time over the default step, rounded up. One second takes 60
    // steps, so an eighth comes to 7.5 and takes 8. A paused frame still takes one step, of zero
    // length.
    std::size_t steps;
  } cases[] = {
      {"the default step", kMax, 1.0F, 1},
      {"a shorter frame", kMax / 2.0F, 1.0F, 1},
      {"a hair over the default, by float rounding", kMax * 1.00001F, 1.0F, 1},
      {"a tenth of a second", 0.1F, 1.0F, 6},
      {"an eighth: not a whole number of default steps", 0.125F, 1.0F, 8},
      {"a quarter", 0.25F, 1.0F, 15},
      {"half a second", 0.5F, 1.0F, 30},
      {"the longest step the game takes", 1.0F, 1.0F, 60},
      {"the default step at double speed: game time counts", kMax, 2.0F, 2},
      {"paused", 0.5F, 0.0F, 1},
      {"a stall of ten seconds: the most steps, each longer", 10.0F, 1.0F, World::kMostSimulationSteps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps the time scale and clock of one from reaching the next.
    World w;
    SimulationProbe probe;
    w.AddStage(StageSlot::Simulation, probe);
    w.GetClock().SetTimeScale(c.timeScale);
    w.Frame(c.frame);
    const float game = w.GetClock().DeltaTime();
    // Has to stop the test on a mismatch, because the loop below indexes both lists up to c.steps.
    ASSERT_EQ(probe.given.size(), c.steps);
    if (c.steps == 1) {
      EXPECT_EQ(probe.given.front(), game) << "one step of the whole frame, not a rounded part";
    }
    float sum = 0.0F;
    for (std::size_t i = 0; i < c.steps; ++i) {
      EXPECT_EQ(probe.given[i], probe.given.front()) << "equal parts";
      EXPECT_EQ(probe.frames[i], game) << "the frame's own time stays what it is";
      sum += probe.given[i];
    }
    // Adding up many float parts rounds, hence a tolerance relative to the frame. When paused both
    // sides are 0, and a tolerance of 0 still passes.
    EXPECT_NEAR(sum, game, game * 1e-5F);
    // The stall is left out because its step count is capped: 10 seconds in 240 parts is about
    // 0.042 seconds each, longer than the default step.
    if (c.steps < static_cast<std::size_t>(World::kMostSimulationSteps)) {
      EXPECT_LE(probe.given.front(), kMax * 1.0001F);
    }
    EXPECT_EQ(w.GetClock().SimulationDeltaTime(), game) << "outside the simulation it is the frame's time";
    // The probe is declared after the world and so is destroyed before it; it is taken out while
    // both still exist.
    w.RemoveStage(probe);
  }
  // Of all the cases, only the stall logs a line.
  EXPECT_EQ(log.Lines().size(), 1U) << ::testing::PrintToString(log.Texts());
  EXPECT_TRUE(log.Contains("simulation: a frame of 10 game seconds is stepped in 240 parts"));

  // In its place: every step of the frame but the simulation runs once.
  StageProbe input("input");
  SimulationProbe simulation;
  world.AddStage(StageSlot::Input, input);
  world.AddStage(StageSlot::Simulation, simulation);
  world.CreateObject("Order").AddComponent<OrderProbe>();
  // The probes of the cases above wrote "simulation" to this same journal.
  Journal().clear();
  // Frames of three default steps, so each should show three simulation entries in a row and every
  // other part once.
  const FixedStepRunner longFrames(world, 3.0F * kMax);
  longFrames.RunFrames(2);
  EXPECT_THAT(Journal(), ElementsAre("input", "start", "frame", "simulation", "simulation", "simulation", "after",
                                     "input", "frame", "sequence", "delayed call", "tween", "simulation", "simulation",
                                     "simulation", "after"));
  world.RemoveStage(simulation);
  world.RemoveStage(input);
}

} // namespace
} // namespace engine::testing
