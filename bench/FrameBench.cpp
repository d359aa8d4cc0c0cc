// Frame cost of the engine's per-frame work at game scale, and the heap traffic
// of a frame in steady state.
//
// Targets (checked by reading the output, not asserted):
//   FrameSteps_Engine     per_component within 2x of FrameSteps_PlainLoop
//   RunningTweens/*       per_tween at most 20 ns
//   every frame           allocs_per_frame 0 once warmed up
//
// Each benchmark builds its world outside the timed loop, runs a few frames so
// the engine's lists reach their working size, then times world.Frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "bench/AllocationCounter.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/sequence/Sequence.h"
#include "engine/time/Clock.h"
#include "engine/tween/TweenRequest.h"
#include "engine/tween/Tweener.h"

namespace {

constexpr float kStep = 1.0F / 60.0F;
constexpr int kCount = 10'000;
constexpr int kWarmUpFrames = 5;
// Long enough that nothing ends or wakes however long the benchmark runs.
constexpr float kForever = 1e6F;

// Time per item: the frame's time divided by the items it stepped.
benchmark::Counter PerItem(int items) {
  return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WarmUp(engine::World& world) {
  for (int i = 0; i < kWarmUpFrames; ++i) world.Frame(kStep);
}

glm::vec3 VelocityFor(int i) { return {0.25F * static_cast<float>(i % 7), 1.0F, -0.5F}; }

class Drifter final : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<Drifter>& type) { type.Name("Drifter"); }

  void OnFrame() override { Drift(Time().DeltaTime()); }

  // The work itself, callable without the engine's dispatch.
  void Drift(float deltaTime) {
    engine::SceneObject& object = Object();
    object.SetLocalPosition(object.LocalPosition() + velocity * deltaTime);
  }

  glm::vec3 velocity{0.0F};
};

// ---- 1. Frame steps: engine dispatch against a plain loop ---------------------

void FrameSteps_Engine(benchmark::State& state) {
  engine::World world;
  std::vector<engine::SceneObject*> objects;
  objects.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    engine::SceneObject& object = world.CreateObject("Mover");
    object.AddComponent<Drifter>().velocity = VelocityFor(i);
    objects.push_back(&object);
  }
  WarmUp(world);

  const float yBefore = objects.front()->LocalPosition().y;
  const bench::AllocationWindow allocations;
  for (auto _ : state) world.Frame(kStep);
  state.counters["allocs_per_frame"] = allocations.Per(state.iterations());
  state.counters["per_component"] = PerItem(kCount);

  // Every mover has the same y velocity, so all must stand at the same height,
  // risen by about one step per frame (float sums drift a little on long runs).
  const float y = objects.front()->LocalPosition().y;
  const double expected = static_cast<double>(state.iterations()) * kStep;
  const double moved = static_cast<double>(y - yBefore);
  bool allMoved = moved > 0.9 * expected && moved < 1.1 * expected;
  for (const engine::SceneObject* object : objects) allMoved = allMoved && object->LocalPosition().y == y;
  if (!allMoved) state.SkipWithError("frame steps did not all run once per frame");
}
BENCHMARK(FrameSteps_Engine);

// The same components and objects, stepped by a hand-written loop that calls the
// work directly: what remains between the two is the engine's dispatch.
void FrameSteps_DirectCalls(benchmark::State& state) {
  engine::World world;
  std::vector<Drifter*> drifters;
  drifters.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    Drifter& drifter = world.CreateObject("Mover").AddComponent<Drifter>();
    drifter.velocity = VelocityFor(i);
    drifters.push_back(&drifter);
  }
  float deltaTime = kStep;

  const bench::AllocationWindow allocations;
  for (auto _ : state) {
    benchmark::DoNotOptimize(deltaTime);
    for (Drifter* drifter : drifters) drifter->Drift(deltaTime);
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_frame"] = allocations.Per(state.iterations());
  state.counters["per_component"] = PerItem(kCount);
}
BENCHMARK(FrameSteps_DirectCalls);

struct Body {
  glm::vec3 position{0.0F};
  glm::vec3 velocity{0.0F};
};

// The same arithmetic on the leanest layout, one small heap block per mover and no
// scene objects at all: how far the object model itself is from the ideal.
void FrameSteps_PlainLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<Body>> bodies;
  bodies.reserve(kCount);
  for (int i = 0; i < kCount; ++i) bodies.push_back(std::make_unique<Body>(Body{{}, VelocityFor(i)}));
  float deltaTime = kStep;

  const bench::AllocationWindow allocations;
  for (auto _ : state) {
    benchmark::DoNotOptimize(deltaTime);
    for (const auto& body : bodies) body->position += body->velocity * deltaTime;
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_frame"] = allocations.Per(state.iterations());
  state.counters["per_component"] = PerItem(kCount);
}
BENCHMARK(FrameSteps_PlainLoop);

// ---- 2. Running tweens ----------------------------------------------------------

void RunningTweens(benchmark::State& state, engine::Ease ease) {
  engine::World world;
  std::vector<engine::SceneObject*> objects;
  objects.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    engine::SceneObject& object = world.CreateObject("Tweened");
    world.Tweens().Start({.kind = engine::TweenKind::MoveTo,
                          .target = object,
                          .values = glm::vec3(100.0F, static_cast<float>(i), -50.0F),
                          .space = engine::Space::Local,
                          .duration = kForever,
                          .ease = ease});
    objects.push_back(&object);
  }
  WarmUp(world);

  const float xBefore = objects.back()->LocalPosition().x;
  const bench::AllocationWindow allocations;
  for (auto _ : state) world.Frame(kStep);
  state.counters["allocs_per_frame"] = allocations.Per(state.iterations());
  state.counters["per_tween"] = PerItem(kCount);

  if (world.Tweens().Count() != kCount)
    state.SkipWithError("tweens ended early");
  else if (!(objects.back()->LocalPosition().x > xBefore))
    state.SkipWithError("tweens did not move their targets");
}
BENCHMARK_CAPTURE(RunningTweens, linear, engine::Ease::Linear);
BENCHMARK_CAPTURE(RunningTweens, default_ease, engine::Ease::Default);

// ---- 3. Waiting timed sequences -------------------------------------------------

class Waiter final : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<Waiter>& type) { type.Name("Waiter"); }
  void OnStart() override { StartSequence(Wait()); }

private:
  static engine::Sequence Wait() {
    for (;;) co_await engine::WaitSeconds(kForever);
  }
};

void WaitingSequences(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kCount; ++i) world.CreateObject("Waiting").AddComponent<Waiter>();
  WarmUp(world);

  const bench::AllocationWindow allocations;
  for (auto _ : state) world.Frame(kStep);
  state.counters["allocs_per_frame"] = allocations.Per(state.iterations());
  state.counters["per_sequence"] = PerItem(kCount);

  if (world.Sequences().ParkedCount() != kCount) state.SkipWithError("sequences are not all waiting");
}
BENCHMARK(WaitingSequences);

// ---- 4. Copying and removing a template ------------------------------------------

class Marker final : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<Marker>& type) { type.Name("Marker"); }
};

constexpr int kRows = 9;
constexpr int kCellsPerRow = 10;
constexpr int kLayoutObjects = 1 + kRows + kRows * kCellsPerRow;

// A root, rows under it, cells under each row; every row moves and one cell per
// row carries a component without frame steps.
engine::SceneObject& BuildLayout(engine::World& world) {
  engine::SceneObject& root = world.CreateObject("Layout");
  for (int r = 0; r < kRows; ++r) {
    engine::SceneObject& row = world.CreateObject("Row", &root);
    row.AddComponent<Drifter>().velocity = VelocityFor(r);
    for (int c = 0; c < kCellsPerRow; ++c) {
      engine::SceneObject& cell = world.CreateObject("Cell", &row);
      if (c == 0) cell.AddComponent<Marker>();
    }
  }
  return root;
}

int CountTree(const engine::SceneObject& object) {
  int count = 1;
  for (std::size_t i = 0; i < object.ChildCount(); ++i) count += CountTree(object.Child(i));
  return count;
}

void TemplateCopyAndRemove(benchmark::State& state) {
  engine::World world;
  const engine::Template layout("Layout", BuildLayout);
  // One copy stays, so frames without copies still have work to do.
  const engine::SceneObject& kept = world.Instantiate(layout);
  if (CountTree(kept) != kLayoutObjects) {
    state.SkipWithError("the layout does not have the intended number of objects");
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) {
    world.Remove(world.Instantiate(layout));
    world.Frame(kStep);
  }

  const bench::AllocationWindow allocations;
  for (auto _ : state) {
    engine::SceneObject& root = world.Instantiate(layout);
    world.Remove(root);
    world.Frame(kStep);
  }
  state.counters["allocs_per_copy"] = allocations.Per(state.iterations());
  state.counters["per_object"] = PerItem(kLayoutObjects);
  if (world.RootCount() != 1) state.SkipWithError("removed copies are still in the scene");

  // Outside the timed loop: frames after the copies are gone.
  constexpr int kIdleFrames = 20;
  const bench::AllocationWindow idle;
  for (int i = 0; i < kIdleFrames; ++i) world.Frame(kStep);
  state.counters["allocs_per_frame_without_copy"] = idle.Per(kIdleFrames);
}
BENCHMARK(TemplateCopyAndRemove);

} // namespace

BENCHMARK_MAIN();
