/*
 * Checks the clock of an Animation: it counts game time from each start, begins again when the
 * component or its object is switched back on, and holds or wraps at Length. The tests run whole
 * frames of 1/60 s and compare ClipTime with the frame count, so 30 frames stand for 0.5 s.
 * TimesStarted shows that a restart really happened.
 */
#include <gmock/gmock.h>

#include "engine/anim/Animation.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

class AnimationTest : public EngineTest {
protected:
  Animation& MakeAnimation(float length, bool loop, SceneObject* parent = nullptr) {
    // The scope stays open until the fields are set, because Length is checked when it closes;
    // without it the check would see the default length.
    World::BuildScope scope(world);
    Animation& animation = world.CreateObject("MyShoesParent", parent).AddComponent<Animation>();
    animation.Clip = "Packing";
    animation.Length = length;
    animation.Loop = loop;
    return animation;
  }
};

TEST_F(AnimationTest, SwitchingItOffAndOnRestartsItFromTheStart) {
  Animation& packing = MakeAnimation(2.0F, false);
  Frames(30);
  ASSERT_NEAR(packing.ClipTime(), 0.5F, 1e-4F);

  // The packing restarts its animation so, within one frame step.
  packing.SetEnabled(false);
  packing.SetEnabled(true);
  EXPECT_FLOAT_EQ(packing.ClipTime(), 0.0F);
  // Creation counts as the first start, and switching on again as the second.
  EXPECT_EQ(packing.TimesStarted(), 2);
  Frames(6);
  EXPECT_NEAR(packing.ClipTime(), 0.1F, 1e-4F);

  // Switched off, it holds; hiding and showing its object restarts it as well.
  packing.SetEnabled(false);
  Frames(10);
  EXPECT_NEAR(packing.ClipTime(), 0.1F, 1e-4F);
  EXPECT_FALSE(packing.Playing());
  packing.SetEnabled(true);
  packing.Object().SetActive(false);
  packing.Object().SetActive(true);
  EXPECT_FLOAT_EQ(packing.ClipTime(), 0.0F);
  // The two further starts are the switch back on and the showing of the object.
  EXPECT_EQ(packing.TimesStarted(), 4);
}

// The packing restarts the animation from a frame step that may come before the
// animation's own: the clip still starts at 0 at the end of that frame.
class RestartsInItsFrame : public Component {
public:
  void OnFrame() override {
    // Acts in a single frame; a restart in every frame would hold the clip at 0.
    if (target == nullptr || Time().Frame() != atFrame) return;
    target->SetEnabled(false);
    target->SetEnabled(true);
  }
  Animation* target = nullptr;
  std::uint64_t atFrame = 0;
};

TEST_F(AnimationTest, ARestartFromAnEarlierFrameStepStartsTheClipAtZeroThatFrame) {
  auto& restarter = world.CreateObject("Table").AddComponent<RestartsInItsFrame>();
  Animation& packing = MakeAnimation(2.0F, false);
  restarter.target = &packing;
  restarter.atFrame = 20;
  Frames(20);
  EXPECT_EQ(packing.TimesStarted(), 2);
  EXPECT_FLOAT_EQ(packing.ClipTime(), 0.0F);
  Frames(3);
  // Only the three frames after the restart count, 3/60 = 0.05 s. Had the restart's own frame
  // counted, this would be 4/60, about 0.067 s.
  EXPECT_NEAR(packing.ClipTime(), 0.05F, 1e-5F);
}

// One row: whether the clip loops, how many frames to run, and the clip time and playing state
// expected after them.
struct ClipCase {
  bool loop;
  int frames;
  float clipTime;
  bool playing;
};

TEST_F(AnimationTest, AClipThatDoesNotLoopHoldsItsEndAndOneThatLoopsStartsOver) {
  // The clip lasts 0.5 s, or 30 frames. Without looping it has already stopped at exactly frame 30
  // and still reads 0.5 at frame 90. With looping, 40 frames are 0.667 s, and taking off one
  // length leaves 1/6 s.
  const ClipCase cases[] = {
      {false, 15, 0.25F, true}, {false, 30, 0.5F, false},      {false, 90, 0.5F, false},
      {true, 15, 0.25F, true},  {true, 40, 1.0F / 6.0F, true},
  };
  for (const ClipCase& row : cases) {
    Animation& clip = MakeAnimation(0.5F, row.loop);
    Frames(static_cast<std::uint64_t>(row.frames));
    EXPECT_NEAR(clip.ClipTime(), row.clipTime, 1e-4F) << (row.loop ? "looping, " : "once, ") << row.frames << " frames";
    EXPECT_EQ(clip.Playing(), row.playing) << (row.loop ? "looping, " : "once, ") << row.frames << " frames";
    world.Remove(clip.Object());
    Frames(1);
  }
}

TEST_F(AnimationTest, CountsGameTimeSoAPausedGameHoldsIt) {
  Animation& clip = MakeAnimation(4.0F, false);
  Frames(12);
  world.GetClock().SetTimeScale(0.0F);
  Frames(120);
  EXPECT_NEAR(clip.ClipTime(), 0.2F, 1e-4F);
  world.GetClock().SetTimeScale(2.0F);
  Frames(12);
  // 12 frames gave 0.2 s, the 120 paused ones nothing, and 12 at double speed add 0.4 s.
  EXPECT_NEAR(clip.ClipTime(), 0.6F, 1e-4F);
}

TEST_F(AnimationTest, ALengthNoClipCanHaveIsLoggedWithTheObjectAndPlaysForOneSecond) {
  // NaN compares false with everything, so a test for "length <= 0" would let it through; the rule
  // has to be that the length is above 0.
  for (const float length : {0.0F, -2.0F, std::numeric_limits<float>::quiet_NaN()}) {
    log.Clear();
    Animation& clip = MakeAnimation(length, false);
    ASSERT_EQ(log.Lines().size(), 1U) << length;
    EXPECT_THAT(log.Lines()[0].text, HasSubstr("'MyShoesParent'"));
    EXPECT_THAT(log.Lines()[0].text, HasSubstr("above 0 s"));
    Frames(90);
    // 90 frames are 1.5 s, past the fallback length of 1 s, so the clip is held at its end.
    EXPECT_NEAR(clip.ClipTime(), 1.0F, 1e-4F) << length;
    EXPECT_FALSE(clip.Playing());
    world.Remove(clip.Object());
    Frames(1);
  }
}

} // namespace
} // namespace engine::testing
