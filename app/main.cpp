// shoeshop: the game's executable. Headless for now: plays a scene at a fixed
// step for a number of game seconds and prints the engine log.

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/BootScene.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/time/FixedStepRunner.h"

int main(int argc, char** argv) {
  CLI::App cli{"Shoe Shop: run a shoe shop, one customer at a time."};
  double seconds = 10.0;
  float step = engine::FixedStepRunner::kDefaultStep;
  std::string scene = app::kBootScene;
  std::uint64_t seed = 1;
  cli.add_option("--seconds", seconds, "Seconds to play, at the fixed step")->check(CLI::NonNegativeNumber);
  cli.add_option("--step", step, "Seconds per frame")->check(CLI::PositiveNumber);
  cli.add_option("--scene", scene, "Scene to play");
  cli.add_option("--seed", seed, "Seed of the game's random numbers");
  CLI11_PARSE(cli, argc, argv);

  engine::Random::Seed(seed);
  engine::World world;
  app::AddBootScene(world);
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
