/*
 * Puts a recording device in place of the real one and checks what comes through the game's
 * haptics setting. Dispatch is the gated way and engine::haptics::Play the direct one; both end at
 * the device, which notes the kind and the pattern it was given.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

#include "engine/haptics/Haptics.h"
#include "game/GameManager.h"
#include "game/HapticFeedback.h"
#include "tests/game/GameFixture.h"

namespace game::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What reached the device, with the pattern it was handed.
class PatternDevice final : public engine::HapticDevice {
public:
  void Play(engine::HapticKind kind, std::span<const engine::Pulse> pattern) override {
    // Keeps the pattern's address and not its pulses, so a match with PatternOf(...).data() shows
    // that the very same table was handed over.
    played.emplace_back(kind, pattern.data());
  }
  std::vector<std::pair<engine::HapticKind, const engine::Pulse*>> played;
};

class HapticGate : public GameTest {
protected:
  HapticGate() { engine::SetHapticDevice(&device); }
  // The engine holds a plain pointer to `device`, so it must be cleared before that member is
  // destroyed.
  ~HapticGate() override { engine::SetHapticDevice(nullptr); }
  PatternDevice device;
};

TEST_F(HapticGate, TheSevenKindsReachTheDeviceWithTheirPatternOnlyWhileHapticsAreOn) {
  WriteSave({2, 4, 0, 1, 1});
  Start();
  GameManager& manager = *GameManager::Instance;
  for (int kind = 0; kind < 7; ++kind) {
    SCOPED_TRACE(kind);
    const auto hapticKind = static_cast<engine::HapticKind>(kind);
    // The 2 shows that a value other than 0 counts as on, not just 1.
    for (const std::int32_t haptics : {1, 0, 2}) {
      device.played.clear();
      manager.Haptics = haptics;
      HapticFeedback::Dispatch(hapticKind);
      if (haptics == 0)
        EXPECT_THAT(device.played, IsEmpty());
      else
        EXPECT_THAT(device.played, ElementsAre(std::pair(hapticKind, engine::PatternOf(hapticKind).data())))
            << "haptics " << haptics;
    }
  }
}

TEST_F(HapticGate, AKindOutsideTheSevenDoesNothingOnEitherWayToTheDevice) {
  // Haptics are saved as on, so the setting is not what keeps these kinds from the device.
  WriteSave({2, 4, 0, 1, 1});
  Start();
  for (const int kind : {7, -1, 99}) {
    SCOPED_TRACE(kind);
    device.played.clear();
    log.Clear();
    HapticFeedback::Dispatch(static_cast<engine::HapticKind>(kind));
    EXPECT_THAT(device.played, IsEmpty()) << "through the game's gate";
    EXPECT_TRUE(log.Contains("haptics: no pattern for kind " + std::to_string(kind)));
    device.played.clear();
    engine::haptics::Play(static_cast<engine::HapticKind>(kind));
    EXPECT_THAT(device.played, IsEmpty()) << "straight to the engine";
  }
}

} // namespace
} // namespace game::testing
