// Cost of the game scene's shop floor as the content lays it out: the navigation
// mesh built from its floor and obstacles when the scene loads, one tap's pick at
// a shelf shoe (camera ray and physics), and one whole frame of the running level.
//
// And a whole level played headless by the autoplayer at full skill, from its
// load to its result, on the largest layout: its counter `speedup` is game
// seconds per wall second. And one frame of a stress layout: a hundred customers
// in the shop at once, walking in and crowding at the counter.
//
// Targets (checked by reading the output, not asserted):
//   GameSceneMeshBuild        under 50 ms
//   GameSceneTapPick          under 5 us
//   GameSceneReload           well under GameSceneFirstRead
//   WholeLargestLevel         speedup at least 5000
//   RecordAndReplayOfTheLargestLevel  cost_percent under 2, replay_over_play at most 1
//   HundredCustomersFrame     under 16.7 ms (a frame of a 60 Hz display)
//   BudgetSceneFrame          worst_frame_ms under 16.7
//   LevelReloadMemory         growth_mb near 0 (no growth across 1,000 reloads)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "bench/GameScene.h"
#include "bench/LargestLevel.h"
#include "bot/Autoplayer.h"
#include "engine/camera/Camera.h"
#include "engine/content/SceneCheck.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputRecord.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/ReplayBackend.h"
#include "game/GameManager.h"
#include "game/GameRecorder.h"
#include "game/LevelController.h"
#include "game/StateDigest.h"

namespace {

using bench::GameScene;

void GameSceneMeshBuild(benchmark::State& state) {
  GameScene scene;
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  for (auto _ : state) {
    scene.Navigation().Invalidate();
    benchmark::DoNotOptimize(scene.Navigation().EnsureBuilt(scene.world));
  }
  state.SetLabel(scene.Navigation().Built() ? "built" : "failed");
}
BENCHMARK(GameSceneMeshBuild)->Unit(benchmark::kMillisecond);

// A level's end reloads the game scene: its files are read from the disk again
// and, being as they were, parsed no more (`GameSceneFirstRead` parses them all).
void GameSceneReload(benchmark::State& state) {
  GameScene scene;
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  for (auto _ : state) {
    if (!scene.world.LoadSceneNow("Game")) state.SkipWithError("the game scene did not reload");
  }
}
BENCHMARK(GameSceneReload)->Unit(benchmark::kMillisecond);

// Resident memory, megabytes, as the kernel counts it now.
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  std::uint64_t resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The largest layout loaded and played for a second, 1,000 times over: what a long
// session of retries does. The resident size after the first 100 loads (pools,
// caches and the allocator's arenas grown) against the size after all of them;
// `growth_mb` stays at the allocator's noise when nothing piles up across loads.
void LevelReloadMemory(benchmark::State& state) {
  constexpr int kLoads = 1000;
  constexpr int kSettled = 100;
  GameScene scene(10);
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  double settled = 0.0;
  double last = 0.0;
  double peak = 0.0;
  for (auto _ : state) {
    for (int load = 1; load <= kLoads; ++load) {
      if (!scene.world.LoadSceneNow("Game")) {
        state.SkipWithError("the game scene did not reload");
        return;
      }
      for (int frame = 0; frame < 60; ++frame) scene.world.Frame(1.0F / 60.0F);
      const double now = ResidentMegabytes();
      peak = std::max(peak, now);
      if (load == kSettled) settled = now;
      last = now;
    }
  }
  state.counters["rss_mb_after_100"] = settled;
  state.counters["rss_mb_after_1000"] = last;
  state.counters["peak_rss_mb"] = peak;
  state.counters["growth_mb"] = last - settled;
}
BENCHMARK(LevelReloadMemory)->Unit(benchmark::kSecond)->Iterations(1);

void GameSceneFirstRead(benchmark::State& state) {
  for (auto _ : state) {
    engine::content::ContentFolder content(SHOE_CONTENT_DIR);
    benchmark::DoNotOptimize(content.ReadScene("Game").document);
  }
}
BENCHMARK(GameSceneFirstRead)->Unit(benchmark::kMillisecond);

void GameSceneTapPick(benchmark::State& state) {
  GameScene scene;
  const engine::Handle<engine::Camera> camera = engine::Camera::Main(scene.world);
  const game::GameManager* manager = game::GameManager::Instance.Get();
  if (!scene.loaded || !camera || manager == nullptr || !manager->ShoesInSet_Parent) {
    state.SkipWithError("the game scene has no main camera or shelf");
    return;
  }
  const glm::vec2 tap = camera->WorldToScreen(manager->ShoesInSet_Parent->Child(0).Position()).position;
  bool hit = false;
  for (auto _ : state) {
    const std::optional<engine::RaycastHit> found = scene.Physics().Raycast(camera->ScreenToRay(tap));
    hit = found.has_value();
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(hit ? "hit" : "missed");
}
BENCHMARK(GameSceneTapPick);

void GameSceneFrame(benchmark::State& state) {
  GameScene scene;
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  for (auto _ : state) scene.world.Frame(1.0F / 60.0F);
}
BENCHMARK(GameSceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

namespace bench {

LargestLevelPlay PlayLargestLevel(const std::string* record, const std::string* replay, bool digests,
                                  PlayWatcher* watcher) {
  constexpr float kStep = 1.0F / 60.0F;
  LargestLevelPlay play;
  engine::Random::Seed(1); // every level the same, whatever ran before it
  auto scene = std::make_unique<GameScene>(10);
  const game::GameManager* manager = game::GameManager::Instance.Get();
  if (!scene->loaded || manager == nullptr || manager->CurrentLevel != 10) {
    play.error = "the game scene did not start at layout 10";
    return play;
  }
  bot::Autoplayer player({.skill = 1.0, .seed = 1, .step = kStep});
  game::GameRecorder recorder;
  if (record != nullptr) {
    (void)recorder.Open(*record, engine::RecordHeader{.build = "bench", .content = "bench", .scene = "Game"});
    scene->stages_.input.Record(&recorder.Writer());
  }
  engine::RecordReader reader;
  game::StateDigest digest(game::StateDigest::Reading::Changes);
  std::optional<engine::ReplayBackend> backend;
  if (replay != nullptr) {
    if (!reader.Open(*replay)) {
      play.error = reader.Error();
      return play;
    }
    backend.emplace(reader, scene->stages_.input.State(), [&digest](engine::World& world) -> const engine::DigestList& {
      digest.Take(world);
      return digest.Items();
    });
  }
  if (watcher != nullptr && !backend) watcher->Started(*scene);
  const double start = scene->world.GetClock().Time();
  const auto began = std::chrono::steady_clock::now();
  if (backend) {
    while (backend->NewFrame(scene->world)) {
      scene->world.Frame(backend->FrameSeconds());
      ++play.frames;
    }
  } else {
    // A level gets at most an hour of game time; the result pages end it long before.
    for (int frame = 0; frame < 60 * 3600; ++frame) {
      if (game::GameManager::LevelCompletedBool || game::GameManager::LevelFailedBool) break;
      player.BeforeFrame(scene->world, scene->stages_.input.State());
      scene->world.Frame(kStep);
      ++play.frames;
      if (digests) recorder.AfterFrame(scene->world);
      if (watcher != nullptr) watcher->AfterFrame(*scene);
    }
    if (digests)
      recorder.Close(scene->world);
    else
      recorder.Writer().Close();
  }
  play.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  scene->stages_.input.Record(nullptr);
  if (backend && (backend->FirstDifference() || !backend->ReachedTheEnd()))
    play.error = backend->FirstDifference() ? backend->FirstDifference()->Text() : "the replay broke off";
  play.decided = game::GameManager::LevelCompletedBool || game::GameManager::LevelFailedBool;
  play.gameSeconds = scene->world.GetClock().Time() - start;
  return play;
}

} // namespace bench

namespace {

using bench::LargestLevelPlay;
using bench::PlayLargestLevel;

std::string ScratchRecord(const char* what) {
  return (std::filesystem::temp_directory_path() / fmt::format("shoeshop-bench-{}-{}.rec", what, ::getpid())).string();
}

// Arg 1: the game written down as it is played.
void WholeLargestLevel(benchmark::State& state) {
  const std::string path = ScratchRecord("whole");
  const bool recorded = state.range(0) != 0;
  double gameSeconds = 0.0;
  bool decided = true;
  for (auto _ : state) {
    const LargestLevelPlay play = PlayLargestLevel(recorded ? &path : nullptr, nullptr);
    if (!play.error.empty()) {
      state.SkipWithError(play.error.c_str());
      return;
    }
    state.SetIterationTime(play.wallSeconds);
    decided = decided && play.decided;
    gameSeconds += play.gameSeconds;
  }
  state.counters["game_seconds"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["speedup"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.SetLabel(decided ? "decided" : "undecided");
  std::filesystem::remove(path);
}
BENCHMARK(WholeLargestLevel)
    ->ArgName("recorded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// What recording costs, as a share of the play it records: each iteration plays the
// level once plain, once recorded and once replayed, back to back, and the counters
// are the medians over the iterations of each one's ratio to the plain play, so that
// a shared machine whose speed drifts from one second to the next weighs on all three
// alike. `cost_percent`: target under 2. `replay_over_play`: target at most 1.
// `frames_cost_percent`: the same as `cost_percent` for a record of the frames and
// their input alone, without the digests of the world.
void RecordAndReplayOfTheLargestLevel(benchmark::State& state) {
  const std::string path = ScratchRecord("cost");
  std::vector<double> costs;
  std::vector<double> replays;
  std::vector<double> frameCosts;
  for (auto _ : state) {
    const LargestLevelPlay first = PlayLargestLevel(nullptr, nullptr);
    const LargestLevelPlay written = PlayLargestLevel(&path, nullptr);
    const LargestLevelPlay again = PlayLargestLevel(nullptr, &path);
    const LargestLevelPlay framesOnly = PlayLargestLevel(&path, nullptr, false);
    for (const LargestLevelPlay* play : {&first, &written, &again, &framesOnly})
      if (!play->error.empty()) {
        state.SkipWithError(play->error.c_str());
        return;
      }
    costs.push_back(100.0 * (written.wallSeconds - first.wallSeconds) / first.wallSeconds);
    replays.push_back(again.wallSeconds / first.wallSeconds);
    frameCosts.push_back(100.0 * (framesOnly.wallSeconds - first.wallSeconds) / first.wallSeconds);
    state.SetIterationTime(first.wallSeconds + written.wallSeconds + again.wallSeconds + framesOnly.wallSeconds);
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
  };
  state.counters["cost_percent"] = median(costs);
  state.counters["replay_over_play"] = median(replays);
  state.counters["frames_cost_percent"] = median(frameCosts);
  std::filesystem::remove(path);
}
BENCHMARK(RecordAndReplayOfTheLargestLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// What one digest of a record costs, on the largest layout with every customer in.
void StateDigestOfTheLargestLevel(benchmark::State& state) {
  GameScene scene(10);
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  scene.BringEveryCustomer();
  // Arg 1: kept from one take to the next and reading the world's changes, as a
  // recording keeps it, the world played on a frame between takes; arg 0: taken
  // afresh each time, as the first digest of a record is.
  const bool kept = state.range(0) != 0;
  game::StateDigest digest(game::StateDigest::Reading::Changes);
  std::size_t items = 0;
  for (auto _ : state) {
    if (kept) {
      state.PauseTiming();
      scene.world.Frame(1.0F / 60.0F);
      state.ResumeTiming();
      digest.Take(scene.world);
      items = digest.Items().Size();
      benchmark::DoNotOptimize(digest.Items().Hash());
    } else {
      game::StateDigest fresh;
      fresh.Take(scene.world);
      items = fresh.Items().Size();
      benchmark::DoNotOptimize(fresh.Items().Hash());
    }
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(StateDigestOfTheLargestLevel)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Ten copies of the largest layout's customers brought in at once, a hundred in
// all: they walk in from the entrance and crowd round the three standing places,
// patience bars running, with the assistant, the shelf and the HUD as in play. One
// iteration is one frame; the first 20 s of game time are measured, before the
// first of them would turn angry and leave.
void HundredCustomersFrame(benchmark::State& state) {
  GameScene scene(10, 128);
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  std::string error;
  if (!scene.AddCopies("Level10", 9, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int brought = scene.BringEveryCustomer();
  for (auto _ : state) scene.world.Frame(1.0F / 60.0F);
  std::int64_t active = 0;
  for (std::size_t i = 0; i < scene.world.RootCount(); ++i)
    if (const engine::SceneObject* customers = scene.world.Root(i).FindChild("Customers"))
      for (std::size_t k = 0; k < customers->ChildCount(); ++k) active += customers->Child(k).ActiveInScene() ? 1 : 0;
  state.counters["customers"] = static_cast<double>(active);
  state.SetLabel(brought == 100 ? "100 brought in" : std::to_string(brought) + " brought in");
}
BENCHMARK(HundredCustomersFrame)->Unit(benchmark::kMicrosecond)->Iterations(60 * 20);

// The most a scene may hold of rigid bodies, the game's costliest way: the largest
// layout's customers walking in, and boxes with rigid bodies piled in one place on
// the shop floor up to the budget (every pair of them touching at first). One
// iteration is one frame; the first 20 s are measured, and the worst frame of them
// is what a player would feel.
void BudgetSceneFrame(benchmark::State& state) {
  GameScene scene(10);
  if (!scene.loaded) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  scene.BringEveryCustomer();
  std::vector<engine::RigidBody*> present;
  auto gather = [&present](const engine::SceneObject& object, auto& self) -> void {
    object.GetComponents(present);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) self(object.Child(i), self);
  };
  for (std::size_t i = 0; i < scene.world.RootCount(); ++i) gather(scene.world.Root(i), gather);
  const int piled = engine::content::kMaxRigidBodies - static_cast<int>(present.size());
  for (int i = 0; i < piled; ++i) {
    engine::SceneObject& box = scene.world.CreateObject("PiledBox");
    box.SetPosition({2.0F, 0.5F, 0.0F});
    box.AddComponent<engine::BoxCollider>().Size = {0.5F, 0.3F, 0.4F};
    box.AddComponent<engine::RigidBody>();
  }
  double worst = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.world.Frame(1.0F / 60.0F);
    worst =
        std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["piled"] = piled;
  present.clear();
  for (std::size_t i = 0; i < scene.world.RootCount(); ++i) gather(scene.world.Root(i), gather);
  state.counters["bodies"] = static_cast<double>(present.size());
}
BENCHMARK(BudgetSceneFrame)->Unit(benchmark::kMicrosecond)->Iterations(60 * 20);

} // namespace

BENCHMARK_MAIN();
