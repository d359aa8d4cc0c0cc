#pragma once
// ReplayBackend: plays a recorded game again, frame for frame. Each frame gets the
// recorded real seconds and the recorded events, queued where a window queues a
// player's, and a lost focus calls the focus handler as a window would. At each
// digest of the record the world's own digest is taken and compared; the first
// difference ends the replay and says where and what.
//
//   engine::RecordReader record;  record.Open(path);            // header read
//   engine::ReplayBackend replay(record, stages.input.State(), digest);
//   replay.OnFocusLost(pause);                                  // as the recorded game had it
//   if (!replay.Init(world)) ...;  world.LoadSceneNow(record.Header().scene);
//   while (replay.NewFrame(world)) { world.Frame(replay.FrameSeconds()); replay.Present(world); }
//   replay.FirstDifference(), replay.Error(), replay.DigestsMatched()
//
// Shown in a window: pass the window's back end as `shown`. It is drawn every
// frame and closing it ends the replay, but the player's own input and focus in
// it are not played (the window's back end must be told to ignore them), and the
// screen keeps the recorded size whatever the window's.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputRecord.h"
#include "engine/platform/Backend.h"

namespace engine {

class InputState;

class ReplayBackend final : public Backend {
public:
  // The digest of the world as it stands, in the record's order of items; the list
  // must live until the next call.
  using Digester = std::function<const DigestList&(World&)>;

  struct Difference {
    std::uint64_t frame = 0;
    double gameSeconds = 0.0;
    std::string item;     // by name; empty when one digest holds fewer items
    std::string found;    // this run's value, or "nothing"
    std::string recorded; // the record's value, or "nothing"
    // "frame 1843 (30.717 s): Customer2/status 3, recorded 4"
    std::string Text() const;
  };

  // Every argument must outlive the replay. [Limit: record opened, its header read]
  ReplayBackend(RecordReader& record, InputState& input, Digester digest, Backend* shown = nullptr);

  void OnFocusLost(std::function<void(World&)> handler) { focusLost_ = std::move(handler); }
  // Ends the replay before the first frame that would start at or past `gameSeconds`.
  void Until(double gameSeconds) { until_ = gameSeconds; }

  bool Init(World& world) override;
  bool NewFrame(World& world) override;
  float FrameSeconds() const override { return seconds_; }
  void Present(World& world) override;
  void Shutdown(World& world) override;

  const std::optional<Difference>& FirstDifference() const { return difference_; }
  std::uint64_t DigestsMatched() const { return matched_; }
  std::uint64_t FramesPlayed() const { return played_; }
  // Why the record could not be played to its end; empty when it could.
  const std::string& Error() const { return record_.Error(); }
  bool ReachedTheEnd() const { return record_.Ended(); }

private:
  bool Compare(World& world, const RecordedDigest& recorded);

  RecordReader& record_;
  InputState& input_;
  Digester digest_;
  Backend* shown_;
  std::function<void(World&)> focusLost_;
  std::optional<Difference> difference_;
  double until_ = std::numeric_limits<double>::infinity();
  float seconds_ = 0.0F;
  std::uint64_t matched_ = 0;
  std::uint64_t played_ = 0;
};

} // namespace engine
