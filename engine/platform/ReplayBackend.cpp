/*
 * Drives the game from a record instead of from a player. NewFrame does the work: it reads entries
 * up to the next frame, passing each digest on the way to Compare, then queues that frame's events
 * and keeps its seconds for FrameSeconds. A digest is therefore checked against the world as the
 * frames before it left it. The optional shown back end is called along with each step, and its
 * refusal to start or go on is passed to the caller.
 */
#include "engine/platform/ReplayBackend.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"

namespace engine {

std::string ReplayBackend::Difference::Text() const {
  return fmt::format("frame {} ({:.3f} s): {} {}, recorded {}", frame, gameSeconds, item, found, recorded);
}

ReplayBackend::ReplayBackend(RecordReader& record, InputState& input, Digester digest, Backend* shown)
    : record_(record), input_(input), digest_(std::move(digest)), shown_(shown) {}

bool ReplayBackend::Init(World& world) {
  if (shown_ != nullptr && !shown_->Init(world)) return false;
  // Set after the shown back end's Init, which may have set the screen to its own size, so the
  // recorded one wins.
  const glm::ivec2 size = record_.Header().window;
  if (size.x > 0 && size.y > 0) screen::SetSize(size.x, size.y);
  return true;
}

bool ReplayBackend::NewFrame(World& world) {
  if (difference_) return false;
  if (shown_ != nullptr && !shown_->NewFrame(world)) return false;
  // Tested before the record is read, so entries waiting at the limit, digests included, stay
  // unread.
  if (world.GetClock().Time() >= until_) return false;
  while (record_.Next()) {
    if (record_.Kind() == RecordReader::EntryKind::Digest) {
      if (!Compare(world, record_.Digest())) return false;
      continue;
    }
    const RecordedFrame& frame = record_.Frame();
    // The size changes before the events are queued and the frame runs.
    if (frame.resize) screen::SetSize(frame.resize->x, frame.resize->y);
    for (const InputEvent& event : frame.events) input_.Queue(event);
    if (frame.focusLost && focusLost_) focusLost_(world);
    seconds_ = frame.seconds;
    ++played_;
    return true;
  }
  return false;
}

bool ReplayBackend::Compare(World& world, const RecordedDigest& recorded) {
  const DigestList& found = digest_(world);
  const DigestList& kept = recorded.items;
  // Equal hashes of equal counts are taken for equal items: the items are looked at
  // only to name what differs.
  if (found.Size() == kept.Size() && found.Hash() == recorded.hash) {
    ++matched_;
    return true;
  }
  const std::size_t common = std::min(found.Size(), kept.Size());
  const auto differ = [&](std::string item, std::string now, std::string then) {
    difference_ = Difference{.frame = world.GetClock().Frame(),
                             .gameSeconds = world.GetClock().Time(),
                             .item = std::move(item),
                             .found = std::move(now),
                             .recorded = std::move(then)};
    return false;
  };
  for (std::size_t i = 0; i < common; ++i) {
    const DigestItem& now = found[i];
    const DigestItem& was = kept[i];
    // Names go first: after a missing item the lists are out of step, and values would belong to
    // different items.
    if (now.name != was.name) return differ(was.name, fmt::format("is missing ({} is there)", now.name), was.value);
    if (now.value != was.value) return differ(now.name, now.value, was.value);
  }
  // With 5 items found and 4 kept, all 4 alike, common is 4 and found[4] is the extra one.
  if (found.Size() > common) return differ(found[common].name, found[common].value, "nothing");
  if (kept.Size() > common) return differ(kept[common].name, "nothing", kept[common].value);
  // Every item alike and the hashes not: the hash was made some other way.
  return differ("the digest's hash", fmt::format("{:016x}", found.Hash()), fmt::format("{:016x}", recorded.hash));
}

void ReplayBackend::Present(World& world) {
  if (shown_ != nullptr) shown_->Present(world);
}

void ReplayBackend::Shutdown(World& world) {
  if (shown_ != nullptr) shown_->Shutdown(world);
}

} // namespace engine
