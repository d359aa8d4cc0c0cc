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
  const glm::ivec2 size = record_.Header().window;
  if (size.x > 0 && size.y > 0) screen::SetSize(size.x, size.y);
  return true;
}

bool ReplayBackend::NewFrame(World& world) {
  if (difference_) return false;
  if (shown_ != nullptr && !shown_->NewFrame(world)) return false;
  if (world.GetClock().Time() >= until_) return false;
  while (record_.Next()) {
    if (record_.Kind() == RecordReader::EntryKind::Digest) {
      if (!Compare(world, record_.Digest())) return false;
      continue;
    }
    const RecordedFrame& frame = record_.Frame();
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
  digest_(world, found_);
  const std::vector<DigestItem>& found = found_;
  const std::size_t common = std::min(found.size(), recorded.items.size());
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
    const DigestItem& then = recorded.items[i];
    if (now.name != then.name) return differ(then.name, fmt::format("is missing ({} is there)", now.name), then.value);
    if (now.value != then.value) return differ(now.name, now.value, then.value);
  }
  if (found.size() > common) return differ(found[common].name, found[common].value, "nothing");
  if (recorded.items.size() > common)
    return differ(recorded.items[common].name, "nothing", recorded.items[common].value);
  ++matched_;
  return true;
}

void ReplayBackend::Present(World& world) {
  if (shown_ != nullptr) shown_->Present(world);
}

void ReplayBackend::Shutdown(World& world) {
  if (shown_ != nullptr) shown_->Shutdown(world);
}

} // namespace engine
