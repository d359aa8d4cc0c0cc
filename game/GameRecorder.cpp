/*
 * Takes a digest of the world on schedule while a record is open, and a closing one if the last
 * frame has none.
 */
#include "game/GameRecorder.h"

#include "engine/core/World.h"

namespace game {

void GameRecorder::AfterFrame(engine::World& world) {
  if (writer_.IsOpen() && schedule_.Due(world)) TakeDigest(world);
}

void GameRecorder::Close(engine::World& world) {
  if (!writer_.IsOpen()) return;
  // The mark starts at the largest 64-bit value, so a record of zero frames still gets a digest.
  if (writer_.Frames() != lastDigestFrame_) TakeDigest(world);
  writer_.Close();
}

void GameRecorder::TakeDigest(engine::World& world) {
  lastDigestFrame_ = writer_.Frames();
  digest_.Take(world);
  writer_.Digest(lastDigestFrame_, world.GetClock().Time(), digest_.Items());
}

} // namespace game
