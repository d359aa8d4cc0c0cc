#pragma once
// Haptics: short vibration patterns that confirm what the player just did.
//
// Each kind has one fixed pattern, so a kind feels the same everywhere in the
// game. Game code calls haptics::Play(kind) (after its own on/off setting); the
// current device plays the kind's pattern. Until a real device plugs in, and in
// every test, the headless device records what was played.
//
//   MyVibrator vibrator;
//   engine::SetHapticDevice(&vibrator);  // the caller keeps ownership
//   engine::SetHapticDevice(nullptr);    // back to the headless recorder, before `vibrator` dies

#include <span>
#include <vector>

namespace engine {

enum class HapticKind { Selection = 0, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

struct Pulse {
  float seconds;  // how long the motor runs
  float strength; // [Limit: 0..1] 1 is the strongest the device can do
};

// A device leaves this pause between two pulses of a pattern, so that the
// pattern reads as separate beats.
inline constexpr float kPulseGapSeconds = 0.08F;

// The kind's pulses in order; empty for a value outside the enum. The pulses
// live for the whole program.
std::span<const Pulse> PatternOf(HapticKind kind);

class HapticDevice {
public:
  virtual ~HapticDevice();
  // `pattern` is PatternOf(kind), never empty.
  virtual void Play(HapticKind kind, std::span<const Pulse> pattern) = 0;
};

// Records every kind played, in order.
class HeadlessHaptics final : public HapticDevice {
public:
  void Play(HapticKind kind, std::span<const Pulse> pattern) override;

  const std::vector<HapticKind>& Played() const { return played_; }
  void Clear() { played_.clear(); }

private:
  std::vector<HapticKind> played_;
};

// nullptr restores the built-in headless device.
void SetHapticDevice(HapticDevice* device);
HapticDevice& CurrentHapticDevice();

namespace haptics {
// Plays the kind's pattern on the current device; a value outside the enum is
// logged and plays nothing.
void Play(HapticKind kind);

// The built-in headless device; it records only while it is the current one.
HeadlessHaptics& Recorder();
} // namespace haptics

} // namespace engine
