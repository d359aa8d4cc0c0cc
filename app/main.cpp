// shoeshop: the game's executable. Headless for now: plays a scene at a fixed
// step for a number of game seconds and prints the engine log; --validate checks
// every file of the content folder instead.

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/content/ContentFolder.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/time/FixedStepRunner.h"

namespace {

int Validate(engine::content::ContentFolder& content) {
  const std::vector<std::string> faults = content.ValidateAll();
  for (const std::string& fault : faults) engine::log::Error(fault);
  if (!faults.empty()) {
    engine::log::Error(fmt::format("validate: {} broken file(s) in {}", faults.size(), content.Root().string()));
    return 1;
  }
  engine::log::Info(fmt::format("validate: every file in {} is good", content.Root().string()));
  return 0;
}

int Play(engine::World& world, const std::string& scene, double seconds, float step) {
  if (!world.LoadSceneNow(scene)) return 2;
  const engine::FixedStepRunner timing(world, step);
  engine::HeadlessBackend backend(step, timing.FramesIn(seconds));
  if (!backend.Init(world)) return 1;
  while (backend.NewFrame(world)) {
    world.Frame(backend.FrameSeconds());
    backend.Present(world);
  }
  backend.Shutdown(world);
  engine::log::Info(fmt::format("shoeshop: played '{}' for {} frames, {:.3f} s of game time", scene,
                                world.GetClock().Frame(), world.GetClock().Time()));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Shoe Shop: run a shoe shop, one customer at a time."};
  double seconds = 10.0;
  float step = engine::FixedStepRunner::kDefaultStep;
  std::string scene = "Boot";
  std::string contentOption;
  std::uint64_t seed = 1;
  bool validate = false;
  cli.add_option("--seconds", seconds, "Seconds to play, at the fixed step")->check(CLI::NonNegativeNumber);
  cli.add_option("--step", step, "Seconds per frame")->check(CLI::PositiveNumber);
  cli.add_option("--scene", scene, "Scene to play");
  cli.add_option("--seed", seed, "Seed of the game's random numbers");
  cli.add_option("--content", contentOption, "The content folder (default: the one next to the executable)");
  cli.add_flag("--validate", validate, "Check every scene and template file of the content folder, then exit");
  CLI11_PARSE(cli, argc, argv);

  std::string error;
  const auto root = engine::content::ContentFolder::Locate(contentOption, error);
  if (!root) {
    engine::log::Error(error);
    return 2;
  }
  engine::content::ContentFolder content(*root);
  if (validate) return Validate(content);

  engine::Random::Seed(seed);
  engine::World world;
  world.Scenes().AddSource(content);
  return Play(world, scene, seconds, step);
}
