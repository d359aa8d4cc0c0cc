#pragma once
// MonkeyRun: the monkey's whole run on a world that has the game scene loaded:
// the monkey plays frame after frame, the invariants are checked after each, and
// the run stops at the first broken one, after `frames` frames, or (without
// `frames`) once `wallSeconds` of the machine's own clock have passed.
//
//   bot::MonkeyRun run({.monkey = {.seed = 7}, .wallSeconds = 60.0});
//   const bot::MonkeyRun::Outcome outcome = run.Play(world, stages.input.State(), std::cout);
//   return outcome.broken ? 4 : 0;
//
// The wall clock only decides when to stop and when to print; nothing it reads
// reaches the game or the monkey, so the frames played are the same on any
// machine, and `frames` replays a run exactly to the frame a failure names. It
// prints one line a minute of the wall clock, and at the end one line of what was
// played, or the broken invariant with the seed and the frame that replay it,
// and the game's last log lines before it.

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "bot/Monkey.h"
#include "bot/MonkeyInvariants.h"

namespace engine {
class InputState;
class World;
} // namespace engine

namespace bot {

class MonkeyRun {
public:
  struct Settings {
    Monkey::Settings monkey;
    std::optional<std::uint64_t> frames; // frames to play; without it, the wall clock decides
    double wallSeconds = 60.0;           // [Limit: >= 0]
    double reportSeconds = 60.0;         // wall seconds between two progress lines [Limit: > 0]
    bool logInfo = false;                // pass the game's info lines on; errors always are
  };
  struct Outcome {
    std::optional<Broken> broken;
    std::uint64_t frame = 0; // frames played; the broken one is the last
    Monkey::Counts counts;
    std::uint64_t checks = 0;
  };

  explicit MonkeyRun(Settings settings);

  Outcome Play(engine::World& world, engine::InputState& input, std::ostream& out);

private:
  void Report(std::ostream& out, const char* when, const Monkey& monkey, const MonkeyInvariants& invariants,
              const engine::World& world) const;

  Settings settings_;
};

} // namespace bot
