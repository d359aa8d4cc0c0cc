/*
 * Checks the pulse patterns of the haptic kinds and the route a played kind takes. PatternOf gives
 * a kind's pulses as a span, and haptics::Play passes the kind with those pulses to the current
 * HapticDevice. With no other device installed that is haptics::Recorder(), whose list of played
 * kinds the tests read back. The current device is shared state behind free functions, so the test
 * that installs its own puts the recorder back before it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include <gmock/gmock.h>

#include "tests/engine/audio/AvFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using Haptics = AvTest;

// Written out by hand, so a kind added to the enum is covered by the loops below only once it is
// added here too.
constexpr HapticKind kEveryKind[] = {HapticKind::Selection,  HapticKind::Success,     HapticKind::Warning,
                                     HapticKind::Failure,    HapticKind::LightImpact, HapticKind::MediumImpact,
                                     HapticKind::HeavyImpact};

// std::span has no == of its own; vectors of pairs compare by value, in order, and gtest can print
// them on a failure.
std::vector<std::pair<float, float>> Flatten(std::span<const Pulse> pattern) {
  std::vector<std::pair<float, float>> out;
  for (const Pulse& pulse : pattern) out.emplace_back(pulse.seconds, pulse.strength);
  return out;
}

TEST_F(Haptics, SelectionIsOneShortLightPulse) {
  const std::span<const Pulse> selection = PatternOf(HapticKind::Selection);
  // An ASSERT, because indexing an empty span below would be undefined behaviour.
  ASSERT_THAT(selection, SizeIs(1));
  EXPECT_GT(selection[0].seconds, 0.0F);
  EXPECT_LE(selection[0].seconds, 0.02F);
  EXPECT_GT(selection[0].strength, 0.0F);
  EXPECT_LE(selection[0].strength, 0.5F);
  for (HapticKind kind : kEveryKind) {
    if (kind == HapticKind::Selection) continue;
    for (const Pulse& pulse : PatternOf(kind))
      EXPECT_GT(pulse.strength, selection[0].strength) << "kind " << int(kind) << " is stronger than a selection";
  }
}

TEST_F(Haptics, EveryKindHasItsOwnPatternOfValidPulses) {
  for (HapticKind kind : kEveryKind) {
    const std::span<const Pulse> pattern = PatternOf(kind);
    EXPECT_THAT(pattern, ::testing::Not(IsEmpty())) << "kind " << int(kind);
    for (const Pulse& pulse : pattern) {
      EXPECT_GT(pulse.seconds, 0.0F) << "kind " << int(kind);
      EXPECT_LE(pulse.seconds, 0.1F) << "kind " << int(kind) << ": feedback stays short";
      EXPECT_GT(pulse.strength, 0.0F) << "kind " << int(kind);
      EXPECT_LE(pulse.strength, 1.0F) << "kind " << int(kind);
    }
    // Both orders of each pair are compared, so one shared pattern fails twice, once from each
    // side.
    for (HapticKind other : kEveryKind) {
      if (other == kind) continue;
      EXPECT_NE(Flatten(pattern), Flatten(PatternOf(other))) << int(kind) << " vs " << int(other);
    }
  }
}

TEST_F(Haptics, PatternShapesTellOutcomesAndImpactsApart) {
  const auto success = PatternOf(HapticKind::Success);
  ASSERT_THAT(success, SizeIs(2));
  EXPECT_LT(success[0].strength, success[1].strength) << "success rises";
  EXPECT_THAT(PatternOf(HapticKind::Failure), SizeIs(3));

  const auto light = PatternOf(HapticKind::LightImpact);
  const auto medium = PatternOf(HapticKind::MediumImpact);
  const auto heavy = PatternOf(HapticKind::HeavyImpact);
  ASSERT_THAT(light, SizeIs(1));
  ASSERT_THAT(medium, SizeIs(1));
  ASSERT_THAT(heavy, SizeIs(1));
  EXPECT_LT(light[0].strength, medium[0].strength);
  EXPECT_LT(medium[0].strength, heavy[0].strength);
  EXPECT_EQ(heavy[0].strength, 1.0F) << "heavy is as strong as the device goes";
}

TEST_F(Haptics, AKindOutsideTheEnumHasNoPatternAndPlaysNothing) {
  // The cast makes a value no table entry answers to; Play must then log one line and leave the
  // recorder untouched.
  const auto unknown = static_cast<HapticKind>(99);
  EXPECT_THAT(PatternOf(unknown), IsEmpty());
  haptics::Play(unknown);
  EXPECT_THAT(haptics::Recorder().Played(), IsEmpty());
  EXPECT_THAT(log.Texts(), ElementsAre(HasSubstr("haptics: no pattern for kind 99")));
}

TEST_F(Haptics, TheRecorderKeepsEveryKindPlayedInOrder) {
  haptics::Play(HapticKind::Selection);
  haptics::Play(HapticKind::Failure);
  haptics::Play(HapticKind::Selection);
  EXPECT_THAT(haptics::Recorder().Played(),
              ElementsAre(HapticKind::Selection, HapticKind::Failure, HapticKind::Selection));
  haptics::Recorder().Clear();
  EXPECT_THAT(haptics::Recorder().Played(), IsEmpty());
}

class MockDevice : public HapticDevice {
public:
  MOCK_METHOD(void, Play, (HapticKind, std::span<const Pulse>), (override));
};

TEST_F(Haptics, AnInstalledDeviceGetsTheKindWithItsPatternUntilTheHeadlessOneIsRestored) {
  ::testing::StrictMock<MockDevice> device;
  const std::span<const Pulse> expected = PatternOf(HapticKind::Success);
  EXPECT_CALL(device, Play(HapticKind::Success, ::testing::_))
      .WillOnce([&](HapticKind, std::span<const Pulse> pattern) {
        // Comparing addresses, not values, shows that the device is handed the very pulses
        // PatternOf returns, not a copy.
        EXPECT_EQ(pattern.data(), expected.data());
        EXPECT_EQ(pattern.size(), expected.size());
      });

  SetHapticDevice(&device);
  EXPECT_EQ(&CurrentHapticDevice(), &device);
  haptics::Play(HapticKind::Success);
  // Null brings the recorder back as current device. It has to happen before the mock, a local,
  // goes out of scope, or the global would point at a dead object. The recorder is still empty
  // because Success went to the mock alone.
  SetHapticDevice(nullptr);

  EXPECT_EQ(&CurrentHapticDevice(), &haptics::Recorder());
  EXPECT_THAT(haptics::Recorder().Played(), IsEmpty());
}

} // namespace
} // namespace engine::testing
