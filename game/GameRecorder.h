#pragma once
// GameRecorder: a game written down as it is played. It holds the record's writer,
// which the input stage feeds with each frame's events and time, and takes a state
// digest of the world whenever the schedule says one is due.
//
//   game::GameRecorder recorder;
//   if (!recorder.Open(path, header)) ... recorder.Writer().Error();
//   stages.input.Record(&recorder.Writer());   // before the first frame
//   world.Frame(step); recorder.AfterFrame(world);   // each frame
//   recorder.Close(world);                     // a last digest, then the end line
//
// Digests are numbered by the frames the record holds, which is how a replay counts.

#include <cstdint>
#include <limits>
#include <string>

#include "engine/input/InputRecord.h"
#include "game/StateDigest.h"

namespace engine {
class World;
} // namespace engine

namespace game {

class GameRecorder {
public:
  bool Open(const std::string& path, const engine::RecordHeader& header) { return writer_.Open(path, header); }
  bool IsOpen() const { return writer_.IsOpen(); }
  engine::RecordWriter& Writer() { return writer_; }
  const StateDigest& Digest() const { return digest_; }

  // After each frame: the digest, when one is due.
  void AfterFrame(engine::World& world);
  // The last frame's digest, unless it has one, and the record's end.
  void Close(engine::World& world);

private:
  void TakeDigest(engine::World& world);

  engine::RecordWriter writer_;
  DigestSchedule schedule_;
  StateDigest digest_{StateDigest::Reading::Changes}; // kept from one digest to the next
  std::uint64_t lastDigestFrame_ = std::numeric_limits<std::uint64_t>::max();
};

} // namespace game
