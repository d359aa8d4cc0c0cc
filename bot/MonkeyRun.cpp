/*
 * Runs the monkey in one loop: it gets the input and returns the frame's length, the world plays
 * that frame, and the invariants judge the result against the same input. A log sink installed for
 * the length of the run keeps the tail of the game's output, printed only when an invariant
 * breaks. Both ways out of the loop, a stop condition or a broken invariant, meet in one closing
 * part that fills the outcome and flushes the stream.
 */
#include "bot/MonkeyRun.h"

#include <chrono>
#include <deque>
#include <ostream>
#include <string>

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/log/Log.h"

namespace bot {
namespace {

// The wall clock is read once every this many frames: it costs more than a check.
constexpr std::uint64_t kClockEvery = 64;
constexpr std::size_t kRecentLines = 30;

// Keeps the game's last log lines for a failure's report, and passes errors (and,
// when asked, info lines) on to the sink it replaced, for as long as it lives.
class RecentLines final : public engine::LogSink {
public:
  explicit RecentLines(bool passInfo) : passInfo_(passInfo), previous_(engine::log::SetSink(this)) {}
  ~RecentLines() override { engine::log::SetSink(previous_); }
  // A copy would put the previous sink back a second time when destroyed.
  RecentLines(const RecentLines&) = delete;
  RecentLines& operator=(const RecentLines&) = delete;

  void Write(engine::LogLevel level, std::string_view text) override {
    if (lines_.size() == kRecentLines) lines_.pop_front();
    lines_.emplace_back(text);
    if (level == engine::LogLevel::Error || passInfo_) previous_->Write(level, text);
  }
  const std::deque<std::string>& Lines() const { return lines_; }

private:
  bool passInfo_;
  engine::LogSink* previous_;
  std::deque<std::string> lines_;
};

} // namespace

MonkeyRun::MonkeyRun(Settings settings) : settings_(std::move(settings)) {}

MonkeyRun::Outcome MonkeyRun::Play(engine::World& world, engine::InputState& input, std::ostream& out) {
  using WallClock = std::chrono::steady_clock;
  // A steady clock, so changing the system time cannot shorten or stretch the run.
  const WallClock::time_point began = WallClock::now();
  WallClock::time_point nextReport =
      began + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(settings_.reportSeconds));
  const auto deadline =
      began + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(settings_.wallSeconds));
  RecentLines recent(settings_.logInfo);
  Monkey monkey(settings_.monkey);
  MonkeyInvariants invariants;
  Outcome outcome;
  std::uint64_t ownSaves = 0;
  for (;;) {
    // With a frame count set, the loop never reads the clock: wallSeconds is ignored and no
    // progress lines appear.
    if (settings_.frames) {
      if (outcome.frame >= *settings_.frames) break;
    } else if (outcome.frame % kClockEvery == 0) {
      // Frame 0 is tested too, so wallSeconds of 0 plays nothing; a deadline passed at frame 65 is
      // noticed at 128.
      const WallClock::time_point now = WallClock::now();
      if (now >= deadline) break;
      if (now >= nextReport) {
        Report(out, "", monkey, invariants, world);
        // Steps from the due time, not from now. After a stall until second 190 with a 60-second
        // period, the reports due at 60, 120 and 180 come out at three successive clock reads.
        nextReport +=
            std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(settings_.reportSeconds));
      }
    }
    const float seconds = monkey.BeforeFrame(world, input);
    // Passed on before the frame runs, so a scene load within it already counts.
    if (monkey.OwnSaves() != ownSaves) {
      ownSaves = monkey.OwnSaves();
      invariants.ExpectOwnSave();
    }
    world.Frame(seconds);
    // Counted before the check, so a break in the very first frame reports 1, and replaying with
    // that number plays it again.
    ++outcome.frame;
    if (std::optional<Broken> broken = invariants.Check(world, input)) {
      outcome.broken = std::move(broken);
      break;
    }
  }
  outcome.counts = monkey.GetCounts();
  outcome.checks = invariants.ChecksMade();
  if (outcome.broken) {
    out << fmt::format("monkey: seed {}, frame {}: invariant '{}' broken: {}\n", settings_.monkey.seed, outcome.frame,
                       outcome.broken->invariant, outcome.broken->detail)
        << fmt::format("monkey: replay with --monkey --seed {} --frames {}\n", settings_.monkey.seed, outcome.frame);
    if (!recent.Lines().empty()) out << "monkey: the game's last log lines:\n";
    for (const std::string& line : recent.Lines()) out << "  " << line << "\n";
  } else {
    Report(out, "done: ", monkey, invariants, world);
  }
  out.flush();
  return outcome;
}

void MonkeyRun::Report(std::ostream& out, const char* when, const Monkey& monkey, const MonkeyInvariants& invariants,
                       const engine::World& world) const {
  const Monkey::Counts& c = monkey.GetCounts();
  std::string layouts;
  // Layouts print 1-based: counts 3, 0, 2 become "1:3 2:0 3:2".
  for (std::size_t i = 0; i < monkey.LayoutsPlayed().size(); ++i)
    layouts += fmt::format("{}{}:{}", i == 0 ? "" : " ", i + 1, monkey.LayoutsPlayed()[i]);
  out << fmt::format(
      "monkey: {}seed {}, frame {}, {:.1f} game min; {} levels ({} assisted, {} won, {} lost; by layout {}); "
      "{} taps, {} aimed, {} drags, {} holds, {} pinches, {} three-finger, {} cancels, {} mouse, "
      "{} wheel, {} bot taps; {} pauses, {} resumes, {} switches, {} focus losses, {} restarts, "
      "{} result taps, {} own saves; {} invariant checks\n",
      when, settings_.monkey.seed, c.frames, world.GetClock().Time() / 60.0, c.levels, c.assistedLevels, c.won, c.lost,
      layouts, c.taps, c.aimedTaps, c.drags, c.holds, c.pinches, c.threeFingers, c.cancels, c.mouse, c.wheels,
      c.botTaps, c.pauses, c.resumes, c.switches, c.focusLosses, c.restarts, c.resultTaps, monkey.OwnSaves(),
      invariants.ChecksMade());
  out.flush();
}

} // namespace bot
