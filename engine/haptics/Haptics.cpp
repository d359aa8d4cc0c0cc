#include "engine/haptics/Haptics.h"

#include <array>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Strength and count tell the kinds apart by feel: a tick for a selection, a
// rising pair for success, an even pair for a warning, a falling triple for a
// failure, one pulse growing in length and strength for the three impacts.
constexpr std::array kSelection{Pulse{0.010F, 0.30F}};
constexpr std::array kSuccess{Pulse{0.030F, 0.50F}, Pulse{0.040F, 1.00F}};
constexpr std::array kWarning{Pulse{0.040F, 0.75F}, Pulse{0.040F, 0.75F}};
constexpr std::array kFailure{Pulse{0.050F, 1.00F}, Pulse{0.050F, 0.75F}, Pulse{0.050F, 0.50F}};
constexpr std::array kLightImpact{Pulse{0.020F, 0.45F}};
constexpr std::array kMediumImpact{Pulse{0.025F, 0.70F}};
constexpr std::array kHeavyImpact{Pulse{0.030F, 1.00F}};

HeadlessHaptics headlessHaptics;
HapticDevice* currentDevice = &headlessHaptics;

} // namespace

std::span<const Pulse> PatternOf(HapticKind kind) {
  switch (kind) {
  case HapticKind::Selection:
    return kSelection;
  case HapticKind::Success:
    return kSuccess;
  case HapticKind::Warning:
    return kWarning;
  case HapticKind::Failure:
    return kFailure;
  case HapticKind::LightImpact:
    return kLightImpact;
  case HapticKind::MediumImpact:
    return kMediumImpact;
  case HapticKind::HeavyImpact:
    return kHeavyImpact;
  }
  return {};
}

HapticDevice::~HapticDevice() = default;

void HeadlessHaptics::Play(HapticKind kind, std::span<const Pulse> /*pattern*/) { played_.push_back(kind); }

void SetHapticDevice(HapticDevice* device) { currentDevice = device != nullptr ? device : &headlessHaptics; }

HapticDevice& CurrentHapticDevice() { return *currentDevice; }

namespace haptics {

void Play(HapticKind kind) {
  const std::span<const Pulse> pattern = PatternOf(kind);
  if (pattern.empty()) {
    log::Error(fmt::format("haptics: no pattern for kind {}", static_cast<int>(kind)));
    return;
  }
  CurrentHapticDevice().Play(kind, pattern);
}

HeadlessHaptics& Recorder() { return headlessHaptics; }

} // namespace haptics

} // namespace engine
