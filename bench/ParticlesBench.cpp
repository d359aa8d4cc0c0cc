// Cost of the particle system: a frame's simulation per particle, the read and
// write-back of every live particle that a flight step makes each frame, and a
// pool that keeps emitting while its oldest particles expire.
//
// Targets (checked by reading the output, not asserted):
//   every benchmark   allocs_per_frame 0 once the pool is sized
//   ParticleFrame/*   per_particle at most 5 ns

#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"

namespace {

constexpr float kStep = 1.0F / 60.0F;

benchmark::Counter PerItem(std::int64_t items) {
  return benchmark::Counter(static_cast<double>(items),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

engine::ParticleSystem& MakeSystem(engine::World& world, std::int32_t count, float lifetime) {
  engine::World::BuildScope scope(world);
  auto& system = world.CreateObject("Sparks").AddComponent<engine::ParticleSystem>();
  system.MaxParticles = count;
  system.StartLifetime = lifetime;
  system.StartVelocity = {0.0F, 1.0F, 0.5F};
  system.WorldSpace = true;
  return system;
}

void ParticleFrame(benchmark::State& state) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  engine::World world;
  engine::ParticleSystem& system = MakeSystem(world, count, std::numeric_limits<float>::infinity());
  world.Frame(kStep);
  system.Emit(count);
  world.Frame(kStep);
  const bench::AllocationWindow allocations;
  for (auto _ : state) world.Frame(kStep);
  state.counters["allocs_per_frame"] = allocations.Per(state.iterations());
  state.counters["per_particle"] = PerItem(count);
}
BENCHMARK(ParticleFrame)->Arg(50)->Arg(1000)->Arg(10000);

void ParticleReadWrite(benchmark::State& state) {
  const auto count = static_cast<std::int32_t>(state.range(0));
  engine::World world;
  engine::ParticleSystem& system = MakeSystem(world, count, std::numeric_limits<float>::infinity());
  world.Frame(kStep);
  system.Emit(count);
  std::vector<engine::Particle> buffer(static_cast<std::size_t>(count));
  const bench::AllocationWindow allocations;
  for (auto _ : state) {
    const std::size_t live = system.GetParticles(buffer);
    for (std::size_t i = 0; i < live; ++i) buffer[i].rotation += 1.0F;
    benchmark::DoNotOptimize(system.SetParticles(std::span(buffer).first(live)));
  }
  state.counters["allocs_per_frame"] = allocations.Per(state.iterations());
  state.counters["per_particle"] = PerItem(count);
}
BENCHMARK(ParticleReadWrite)->Arg(50)->Arg(1000);

// A full pool that emits 600 a second and loses as many to expiry.
void ParticleChurn(benchmark::State& state) {
  engine::World world;
  engine::ParticleSystem& system = MakeSystem(world, 1000, 1.0F);
  system.RateOverTime = 600.0F;
  for (int i = 0; i < 120; ++i) world.Frame(kStep);
  const bench::AllocationWindow allocations;
  for (auto _ : state) world.Frame(kStep);
  state.counters["allocs_per_frame"] = allocations.Per(state.iterations());
  state.counters["live"] = static_cast<double>(system.ParticleCount());
}
BENCHMARK(ParticleChurn);

} // namespace
