/*
 * Turns a pulse pattern into timed rumble calls by polling a clock. Play stores the span and
 * rewinds next_, then Update starts what is due by nextAt_, so later pulses wait for later Update
 * calls. While device_ is set, this object also holds one reference to SDL's haptic subsystem,
 * which Close gives back.
 */
#include "engine/platform/desktop/SdlHaptics.h"

#include <chrono>
#include <cmath>
#include <utility>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine::desktop {
namespace {

const char* NameOf(HapticKind kind) {
  switch (kind) {
  case HapticKind::Selection:
    return "selection";
  case HapticKind::Success:
    return "success";
  case HapticKind::Warning:
    return "warning";
  case HapticKind::Failure:
    return "failure";
  case HapticKind::LightImpact:
    return "light impact";
  case HapticKind::MediumImpact:
    return "medium impact";
  case HapticKind::HeavyImpact:
    return "heavy impact";
  }
  return "unknown";
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

SdlHaptics::SdlHaptics(std::function<double()> clock)
    : clock_(clock ? std::move(clock) : std::function<double()>(SteadySeconds)) {}

SdlHaptics::~SdlHaptics() { Close(); }

bool SdlHaptics::Open() {
  // Reopening first releases the earlier device and its subsystem reference, and drops a pattern
  // still playing.
  Close();
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    log::Debug(fmt::format("haptics: no haptic devices ({}); pulses are logged", SDL_GetError()));
    return false;
  }
  for (int index = 0; index < SDL_NumHaptics(); ++index) {
    SDL_Haptic* device = SDL_HapticOpen(index);
    if (device == nullptr) continue;
    if (SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0) {
      device_ = device;
      const char* name = SDL_HapticName(index);
      name_ = name != nullptr ? name : "haptic device";
      log::Info(fmt::format("haptics: rumbling on '{}'", name_));
      return true;
    }
    SDL_HapticClose(device);
  }
  // Given back here because Close returns early while device_ is null.
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  log::Debug("haptics: no device can rumble; pulses are logged");
  return false;
}

void SdlHaptics::Close() {
  // Cleared before the device check, so pending pulses are dropped even when they are only logged.
  pattern_ = {};
  next_ = 0;
  if (device_ == nullptr) return;
  SDL_HapticRumbleStop(device_);
  SDL_HapticClose(device_);
  device_ = nullptr;
  name_.clear();
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::Play(HapticKind kind, std::span<const engine::Pulse> pattern) {
  kind_ = kind;
  pattern_ = pattern;
  next_ = 0;
  // Due immediately, so the Update below plays the first pulse within this call.
  nextAt_ = clock_();
  Update();
}

void SdlHaptics::Update() {
  const double now = clock_();
  while (next_ < pattern_.size() && now >= nextAt_) {
    PlayPulse(next_);
    // Counted from the due time, not from now, so late frames add no drift: a 0.05 s pulse due at
    // 2.00 but reached at 2.03 still puts the next at 2.05 plus the gap.
    nextAt_ += pattern_[next_].seconds + kPulseGapSeconds;
    ++next_;
  }
}

void SdlHaptics::PlayPulse(std::size_t index) {
  const engine::Pulse& pulse = pattern_[index];
  if (device_ == nullptr) {
    log::Debug(fmt::format("haptics: {} pulse {} of {}: {:.3f} s at {:.2f}", NameOf(kind_), index + 1, pattern_.size(),
                           pulse.seconds, pulse.strength));
    return;
  }
  const auto ms = static_cast<Uint32>(std::lround(pulse.seconds * 1000.0F));
  if (SDL_HapticRumblePlay(device_, pulse.strength, ms) != 0)
    log::Debug(fmt::format("haptics: '{}' refused a pulse: {}", name_, SDL_GetError()));
}

} // namespace engine::desktop
