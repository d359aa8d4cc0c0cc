// Cost of making the game's sounds at start-up: every clip the content plays, one
// by one and all together, with the samples made per second of work.
//
// Targets (checked by reading the output, not asserted):
//   SynthesizeAllClips   a few milliseconds, since it stands between the process
//                        start and the first frame

#include <benchmark/benchmark.h>

#include <string>

#include "engine/audio/SoundSynth.h"

namespace {

void SynthesizeAllClips(benchmark::State& state) {
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (std::string_view name : engine::audio::SynthClipNames()) {
      const engine::audio::SynthClip clip = engine::audio::SynthesizeClip(name);
      frames += static_cast<std::int64_t>(clip.Frames());
      benchmark::DoNotOptimize(clip.samples.data());
    }
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(SynthesizeAllClips)->Unit(benchmark::kMillisecond);

void SynthesizeClip(benchmark::State& state, std::string_view name) {
  for (auto _ : state) {
    const engine::audio::SynthClip clip = engine::audio::SynthesizeClip(name);
    benchmark::DoNotOptimize(clip.samples.data());
  }
}
BENCHMARK_CAPTURE(SynthesizeClip, play_area, std::string_view("play_area"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SynthesizeClip, level_complete, std::string_view("level_complete"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SynthesizeClip, button, std::string_view("button"))->Unit(benchmark::kMillisecond);

} // namespace
