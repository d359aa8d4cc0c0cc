#pragma once
// SdlHaptics: the haptic device of the desktop back end. Where SDL finds a device
// that can rumble (a game pad, a phone's motor) each pulse of a kind's pattern
// rumbles it at the pulse's strength and length; without one each pulse is only
// logged, at debug level, so a player without a pad reads nothing.
//
//   engine::desktop::SdlHaptics haptics;
//   haptics.Open();                       // after SDL_Init
//   engine::SetHapticDevice(&haptics);
//   every frame: haptics.Update();        // plays the later pulses of a pattern when due
//   engine::SetHapticDevice(nullptr); haptics.Close();
//
// The first pulse plays at once; the others follow after each pulse and the
// pattern gap (kPulseGapSeconds), as the frames reach them. A new pattern
// replaces what is left of the one before: the newest confirmation is the one
// that matters. The pattern's pulses live for the program (PatternOf), so only a
// span of them is kept.

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "engine/haptics/Haptics.h"

struct _SDL_Haptic;

namespace engine::desktop {

class SdlHaptics final : public HapticDevice {
public:
  // `clock`: seconds, any origin, never going back; the steady clock by default.
  explicit SdlHaptics(std::function<double()> clock = {});
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  // Looks for the first device with rumble; true when one is open. Without one
  // the pulses are logged instead, which is no failure.
  bool Open();
  void Close();
  bool HasRumble() const { return device_ != nullptr; }
  const std::string& DeviceName() const { return name_; }

  void Play(HapticKind kind, std::span<const Pulse> pattern) override;
  // Plays every pulse that has come due.
  void Update();
  // Pulses of the current pattern not played yet.
  std::size_t Pending() const { return pattern_.size() - next_; }

private:
  void PlayPulse(std::size_t index);

  std::function<double()> clock_;
  _SDL_Haptic* device_ = nullptr;
  std::string name_;
  HapticKind kind_ = HapticKind::Selection;
  std::span<const Pulse> pattern_;
  std::size_t next_ = 0;
  double nextAt_ = 0.0; // clock seconds at which pattern_[next_] is due
};

} // namespace engine::desktop
