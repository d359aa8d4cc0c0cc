/*
 * Steps the two UI animation components, animateUI and ScaleMeNow, frame by frame and compares an
 * element's place and scale with values worked out by hand. Activating the element starts the
 * animation, so the fields are set while it is switched off. The time scale of the world's clock
 * tells game time from real time: at 0, only what runs on real time still moves. The last tests
 * build the same components from scene text, to check field names, defaults and the replacing of
 * impossible values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneReader.h"
#include "engine/tween/Ease.h"
#include "tests/engine/EngineFixture.h"
#include "ui/ScaleMeNow.h"
#include "ui/animateUI.h"

namespace game::testing {
namespace {

using engine::SceneObject;
using engine::testing::Near;

// Page elements in a small world at 60 frames a second. An element is made
// switched off, set up, and then shown, as a page shows it; it stands under a
// panel moved off the origin, so a slide in the wrong space lands elsewhere.
class UIAnimation : public engine::testing::EngineTest {
protected:
  // With the default local position (3, 2, 5) this puts an element at world (7, 3, 5), the place
  // the tests expect it to return to.
  UIAnimation() { panel.SetPosition({4.0F, 1.0F, 0.0F}); }

  // The default scale differs on each axis and from 1, so a mixed-up axis, or a scale of 1 where
  // the element's own was due, shows. T is the component under test; its object is reached through
  // Object().
  template <class T>
  T& Element(glm::vec3 localPosition = {3.0F, 2.0F, 5.0F}, glm::vec3 scale = {2.0F, 0.5F, 3.0F}) {
    SceneObject& element = world.CreateObject("Element", &panel);
    // Off before the component is added, so nothing starts until the test has set the fields and
    // switches the element on.
    element.SetActive(false);
    element.SetLocalPosition(localPosition);
    element.SetLocalScale(scale);
    return element.AddComponent<T>();
  }

  // Adding a half before the cut rounds to the nearest frame, so a product that lands just under a
  // whole number does not lose one: 0.25 s gives 15.5, cut to 15.
  static std::uint64_t FramesOf(float seconds) { return static_cast<std::uint64_t>(seconds * 60.0F + 0.5F); }
  void SetTimeScale(float scale) { world.GetClock().SetTimeScale(scale); }

  // Made after the base class, whose world it needs, and before the constructor's body, which
  // moves it.
  SceneObject& panel = world.CreateObject("Panel");
};

// ---- animateUI: the entrance -------------------------------------------------

TEST_F(UIAnimation, WithNoFlagTheElementHidesForItsDelayThenShowsAtFullSizeWithNoTween) {
  for (const float delay : {0.0F, 0.25F, 1.0F}) {
    SCOPED_TRACE(delay);
    animateUI& animation = Element<animateUI>();
    animation.delay = delay;
    SceneObject& element = animation.Object();
    element.SetActive(true);
    EXPECT_TRUE(Near(element.LocalScale(), {0, 0, 0})) << "hidden at once";
    // A delay of 0 has no frame before its end, and 0 - 1 would wrap round to a huge unsigned
    // count.
    if (delay > 0.0F) {
      Frames(FramesOf(delay) - 1);
      EXPECT_TRUE(Near(element.LocalScale(), {0, 0, 0})) << "still hidden a frame before the delay ends";
    }
    Frames(1);
    // Full size means a scale of 1 on each axis, not the (2, 0.5, 3) the element was made with.
    EXPECT_EQ(element.LocalScale(), glm::vec3(1, 1, 1)) << "shown the frame the delay ends";
    EXPECT_EQ(world.Tweens().Count(), 0U);
    EXPECT_TRUE(Near(element.Position(), {7, 3, 5}));
    // The cases share one world, so each takes its element away and lets a frame pass before the
    // next begins.
    world.Remove(element);
    Frames(1);
  }
}

// Each entrance with the element at world (7, 3, 5) and scale (2, 0.5, 3) before
// it shows: where it stands when the delayed call fires, half-way through `time`
// (each curve's own value there) and at the end.
TEST_F(UIAnimation, EachEntranceJumpsAndReturnsAlongItsCurveAndEndsAtFullSize) {
  struct Case {
    const char* name;
    bool positionX, positionY, scaleThis;
    glm::vec3 firePosition, fireScale;
    glm::vec3 halfPosition, halfScale;
  };
  // The growing runs from 0.5 to 1, so its value is the start plus half the curve. EaseOutBack
  // overshoots: at half time it is about 1.088, which puts the element past its full size.
  const float back = 0.5F + 0.5F * engine::Evaluate(engine::Ease::EaseOutBack, 0.5F); // about 1.044
  const glm::vec3 one{1, 1, 1};
  // MoveFromX and MoveFromY are world coordinates: x starts at -7, not at the panel's 4 more.
  // Half-way the slides have covered half their path, from -7 to 7 at 0 and from 11 to 3 at 7.
  // Growing leaves z at 1 throughout.
  const Case cases[] = {
      {"x slide", true, false, false, {-7, 3, 5}, one, {0, 3, 5}, one},
      {"y slide", false, true, false, {7, 11, 5}, one, {7, 7, 5}, one},
      {"x beats y and growing", true, true, true, {-7, 3, 5}, one, {0, 3, 5}, one},
      {"y beats growing", false, true, true, {7, 11, 5}, one, {7, 7, 5}, one},
      {"growing from half size", false, false, true, {7, 3, 5}, {0.5F, 0.5F, 1}, {7, 3, 5}, {back, back, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    animateUI& animation = Element<animateUI>();
    animation.PositionX = c.positionX;
    animation.PositionY = c.positionY;
    animation.ScaleThis = c.scaleThis;
    animation.delay = 0.25F;
    animation.time = 0.5F;
    animation.MoveFromX = -7.0F;
    animation.MoveFromY = 11.0F;
    SceneObject& element = animation.Object();
    element.SetActive(true);

    // Three steps of 15 frames: the delay of 0.25 s, then the two halves of the 0.5 s entrance.
    Frames(15);
    EXPECT_TRUE(Near(element.Position(), c.firePosition));
    EXPECT_TRUE(Near(element.LocalScale(), c.fireScale));
    Frames(15);
    EXPECT_TRUE(Near(element.Position(), c.halfPosition, 1e-3F));
    EXPECT_TRUE(Near(element.LocalScale(), c.halfScale, 1e-3F));
    Frames(15);
    EXPECT_TRUE(Near(element.Position(), {7, 3, 5}));
    EXPECT_EQ(element.LocalScale(), one);
    // A finished entrance leaves no tween behind in the world.
    EXPECT_EQ(world.Tweens().Count(), 0U);
    world.Remove(element);
    Frames(1);
  }
}

TEST_F(UIAnimation, TheGrowingEntranceRunsOnRealTimeWhileTheSlidesAndTheDelayWaitOnGameTime) {
  struct Case {
    const char* name;
    bool positionX, positionY, scaleThis;
    glm::vec3 startPosition, startScale;
  };
  const Case cases[] = {
      {"growing", false, false, true, {7, 3, 5}, {0.5F, 0.5F, 1}},
      {"x slide", true, false, false, {-7, 3, 5}, {1, 1, 1}},
      {"y slide", false, true, false, {7, 11, 5}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set at the top of each case, before the element shows, so the delay starts under a stopped
    // clock.
    SetTimeScale(0.0F);
    animateUI& animation = Element<animateUI>();
    animation.PositionX = c.positionX;
    animation.PositionY = c.positionY;
    animation.ScaleThis = c.scaleThis;
    animation.delay = 0.5F;
    animation.time = 0.5F;
    animation.MoveFromX = -7.0F;
    animation.MoveFromY = 11.0F;
    SceneObject& element = animation.Object();
    element.SetActive(true);

    // Three seconds of real time, six times the delay; a delay counted on real time would long
    // have ended.
    Frames(180);
    EXPECT_TRUE(Near(element.LocalScale(), {0, 0, 0})) << "the delay waits while the game stands still";
    SetTimeScale(1.0F);
    // 30 frames are exactly the 0.5 s delay, so the entrance stands at its first pose. The checks
    // assert, because stopping the clock proves nothing about an entrance that has not begun.
    Frames(30);
    ASSERT_TRUE(Near(element.Position(), c.startPosition)) << "the entrance has begun";
    ASSERT_TRUE(Near(element.LocalScale(), c.startScale)) << "the entrance has begun";
    SetTimeScale(0.0F);
    // One second of real time, twice the entrance's length: enough for the growing to finish,
    // while a slide has not left its start.
    Frames(60);
    EXPECT_EQ(element.LocalScale(), glm::vec3(1, 1, 1)) << "the growing ends while the game stands still";
    EXPECT_TRUE(Near(element.Position(), c.startPosition)) << "a slide stands still with the game";
    world.Remove(element);
    Frames(1);
  }
}

// What an element of the pause page can do: the game stands still from before the
// page shows, so only an entrance with no delay and on real time comes in at all.
TEST_F(UIAnimation, OverThePausedGameAGrowingEntranceWithNoDelayStillComesIn) {
  SetTimeScale(0.0F);
  animateUI& animation = Element<animateUI>();
  // The delay stays at its default of 0 and the time at 0.25 s, the 15 frames stepped below.
  animation.ScaleThis = true;
  SceneObject& element = animation.Object();
  element.SetActive(true);
  // A delay of 0 ends on the next frame even with the time scale at 0.
  Frames(1);
  EXPECT_TRUE(Near(element.LocalScale(), {0.5F, 0.5F, 1}));
  Frames(15);
  EXPECT_EQ(element.LocalScale(), glm::vec3(1, 1, 1));
}

// ---- animateUI: the loops ------------------------------------------------------

TEST_F(UIAnimation, TheBreathingLoopBeatsEveryOtherFlagAndTheDelayAndWorksFromTheScaleItHas) {
  struct Case {
    const char* name;
    bool loopMovenentX, positionX, positionY, scaleThis;
  };
  const Case cases[] = {
      {"breathing alone", false, false, false, false},
      {"with the side slide", true, false, false, false},
      {"with every entrance", false, true, true, true},
      {"with everything", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // x and y are equal here, so one expected number serves for both, and z differs to show that
    // the loop leaves it alone.
    animateUI& animation = Element<animateUI>({3, 2, 5}, {2, 2, 3});
    animation.loop = true;
    animation.LoopMovenentX = c.loopMovenentX;
    animation.PositionX = c.positionX;
    animation.PositionY = c.positionY;
    animation.ScaleThis = c.scaleThis;
    animation.delay = 0.5F;
    animation.time = 0.5F;
    animation.MoveFromX = -7.0F;
    animation.MoveFromY = 11.0F;
    animation.MovementX = 2.0F;
    // The far end is this scale itself, not a factor: the element goes from 2 to 1.2, not to 2.4.
    animation.scaleLength = 1.2F;
    SceneObject& element = animation.Object();
    element.SetActive(true);
    EXPECT_EQ(element.LocalScale(), glm::vec3(2, 2, 3)) << "never hidden";

    // Legs of 30 frames: 2 to 1.2 and back, linearly, z left alone; the delay's end
    // at frame 30 and long after changes nothing.
    const struct {
      std::uint64_t frame;
      float xy;
    } expected[] = {{15, 1.6F}, {30, 1.2F}, {45, 1.6F}, {60, 2.0F}, {75, 1.6F}, {300, 2.0F}};
    std::uint64_t at = 0;
    for (const auto& e : expected) {
      // The table holds frames counted from the activation, so each step runs only the difference;
      // from 75 to 300 that is 225 frames. Frame 300 closes the tenth leg, an even number, so the
      // scale is back at 2.
      Frames(e.frame - at);
      at = e.frame;
      EXPECT_TRUE(Near(element.LocalScale(), {e.xy, e.xy, 3}, 1e-3F)) << "frame " << e.frame;
      EXPECT_TRUE(Near(element.Position(), {7, 3, 5})) << "frame " << e.frame;
    }
    // One tween, still running: the loop does not end, and none of the other flags started a
    // second one.
    EXPECT_EQ(world.Tweens().Count(), 1U);
    world.Remove(element);
    Frames(1);
  }
}

TEST_F(UIAnimation, TheSideSlideGoesTheSignedDistanceAlongWorldXAndBackAndBeatsTheEntrance) {
  // The sign gives the direction: from x = 7, a movement of 2 reaches 9 and one of -3 reaches 4,
  // each with a leg of 30 frames.
  for (const float movement : {2.0F, -3.0F}) {
    SCOPED_TRACE(movement);
    animateUI& animation = Element<animateUI>();
    animation.LoopMovenentX = true;
    // These flags, the delay and MoveFromX are there to be ignored. If the entrance ran, the
    // element would shrink to nothing at once and later jump to x = -7.
    animation.PositionX = true;
    animation.ScaleThis = true;
    animation.delay = 0.25F;
    animation.time = 0.5F;
    animation.MoveFromX = -7.0F;
    animation.MovementX = movement;
    SceneObject& element = animation.Object();
    element.SetActive(true);

    const struct {
      std::uint64_t frame;
      float share; // of MovementX
    } expected[] = {{15, 0.5F}, {30, 1.0F}, {45, 0.5F}, {60, 0.0F}, {90, 1.0F}};
    std::uint64_t at = 0;
    for (const auto& e : expected) {
      Frames(e.frame - at);
      at = e.frame;
      EXPECT_TRUE(Near(element.Position(), {7 + e.share * movement, 3, 5}, 1e-3F)) << "frame " << e.frame;
      EXPECT_EQ(element.LocalScale(), glm::vec3(2, 0.5F, 3)) << "never hidden, frame " << e.frame;
    }
    world.Remove(element);
    Frames(1);
  }
}

// ---- A second activation -----------------------------------------------------------

TEST_F(UIAnimation, ASecondActivationHidesAgainAndCountsTheDelayAfresh) {
  animateUI& animation = Element<animateUI>();
  animation.delay = 0.5F;
  SceneObject& element = animation.Object();
  element.SetActive(true);
  Frames(20);
  element.SetActive(false);
  Frames(5);
  element.SetActive(true);
  // The delay is 30 frames. The first activation's call would fall due 5 frames into the second
  // one, as 20 + 5 have passed; the new count still hides the element at 29 and shows it at 30.
  Frames(29);
  EXPECT_TRUE(Near(element.LocalScale(), {0, 0, 0})) << "the first activation's entrance no longer shows it";
  Frames(1);
  EXPECT_EQ(element.LocalScale(), glm::vec3(1, 1, 1));
}

TEST_F(UIAnimation, ASecondActivationBreathesFromTheScaleTheElementHasThen) {
  animateUI& animation = Element<animateUI>({3, 2, 5}, {2, 2, 1});
  animation.loop = true;
  animation.time = 0.5F;
  animation.scaleLength = 1.2F;
  SceneObject& element = animation.Object();
  element.SetActive(true);
  // Stops the first loop in the middle of a leg, at a scale of about 1.73, so there is a half-done
  // tween that could disturb the second one.
  Frames(10);
  element.SetActive(false);
  element.SetLocalScale({3, 3, 1});
  element.SetActive(true);
  Frames(30);
  EXPECT_TRUE(Near(element.LocalScale(), {1.2F, 1.2F, 1}, 1e-3F));
  // The far end is 1.2 for either start, so only the way back tells: 3 is the scale set while the
  // element was off, and 2 would be the first activation's.
  Frames(30);
  EXPECT_TRUE(Near(element.LocalScale(), {3, 3, 1}, 1e-3F));
}

// ---- ScaleMeNow ----------------------------------------------------------------------

TEST_F(UIAnimation, ThePopInIsInvisibleForItsDelayThenSpringsBackToTheScaleItHadOverItsTime) {
  struct Case {
    float delay, time;
  };
  // The second and third cases each change one of the two values, so using Delay for Time, or the
  // reverse, shows.
  const Case cases[] = {{0.25F, 0.25F}, {0.5F, 0.25F}, {0.25F, 0.5F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Delay " << c.delay << ", Time " << c.time);
    ScaleMeNow& pop = Element<ScaleMeNow>();
    pop.Delay = c.delay;
    pop.Time = c.time;
    SceneObject& element = pop.Object();
    element.SetActive(true);
    EXPECT_EQ(element.LocalScale(), glm::vec3(0, 0, 0));
    Frames(FramesOf(c.delay));
    EXPECT_TRUE(Near(element.LocalScale(), {0, 0, 0})) << "invisible until the delay ends";
    // The time is split at six tenths because that gives whole frames: 0.25 s makes 9 and 6, and
    // 0.5 s makes 18 and 12.
    Frames(FramesOf(c.time * 0.6F));
    const float spring = engine::Evaluate(engine::Ease::Spring, 0.6F); // over 1: past its own size
    EXPECT_TRUE(Near(element.LocalScale(), glm::vec3(2, 0.5F, 3) * spring, 1e-3F));
    Frames(FramesOf(c.time * 0.4F));
    // Unlike animateUI's entrance, the pop-in ends at exactly the scale the element had when it
    // was switched on.
    EXPECT_EQ(element.LocalScale(), glm::vec3(2, 0.5F, 3));
    world.Remove(element);
    Frames(1);
  }
}

TEST_F(UIAnimation, ThePopInWaitsOnGameTimeAndASecondActivationPopsToTheScaleOfThen) {
  ScaleMeNow& pop = Element<ScaleMeNow>();
  SceneObject& element = pop.Object();
  SetTimeScale(0.0F);
  element.SetActive(true);
  Frames(60);
  EXPECT_EQ(element.LocalScale(), glm::vec3(0, 0, 0)) << "still while the game stands still";
  SetTimeScale(1.0F);
  // The default Delay and Time of 0.25 s each make 30 frames. The wait under the stopped clock
  // counted for nothing.
  Frames(30);
  EXPECT_EQ(element.LocalScale(), glm::vec3(2, 0.5F, 3));

  element.SetActive(false);
  // Changed while the element is off, so the next activation has a new scale to take as its
  // target.
  element.SetLocalScale({1, 1, 1});
  element.SetActive(true);
  EXPECT_EQ(element.LocalScale(), glm::vec3(0, 0, 0));
  Frames(30);
  EXPECT_EQ(element.LocalScale(), glm::vec3(1, 1, 1));
}

// ---- Scene files -------------------------------------------------------------------

class UIAnimationScene : public UIAnimation {
protected:
  ::testing::AssertionResult BuildScene(const char* text) {
    // The callback stands for looking up templates. It refuses each one with an error, so a scene
    // used here has to spell out its objects in full.
    const engine::content::ReadResult read =
        engine::content::ReadSceneText(text, "Page.json", engine::content::FileKind::Scene,
                                       [](std::string_view, std::string& error) -> engine::TemplateRef {
                                         error = "no templates in this test";
                                         return nullptr;
                                       });
    // No document means the text could not be read. The reader's own error becomes the failure
    // message, and nothing is built.
    if (read.document == nullptr) return ::testing::AssertionFailure() << read.error;
    engine::content::Build(world, *read.document);
    return ::testing::AssertionSuccess();
  }

  template <class T>
  T& On(const char* name) const {
    SceneObject* object = world.Find(name);
    EXPECT_NE(object, nullptr) << name;
    T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
    // A reference cannot be empty, so a missing object or component ends the test with an
    // exception; the expectation above alone would let it run on.
    if (component == nullptr) throw std::runtime_error(std::string("no component on ") + name);
    return *component;
  }
};

TEST_F(UIAnimationScene, SceneFilesSetEveryFieldByItsNameAndLeaveTheRestAtTheirDefaults) {
  // Both objects are inactive, so no animation starts and the fields can be read just as they were
  // loaded. The values given to "Set" all differ from the defaults checked below, so a field name
  // that was not matched shows.
  ASSERT_TRUE(BuildScene(R"({ "objects": [
    { "name": "Set", "active": false, "components": [
        { "type": "animateUI", "fields": { "PositionX": true, "PositionY": true, "ScaleThis": true, "delay": 0.5,
            "time": 0.75, "MoveFromX": -3, "MoveFromY": 4, "MovementX": -2, "loop": true, "LoopMovenentX": true,
            "scaleLength": 1.2 } },
        { "type": "ScaleMeNow", "fields": { "Time": 0.4, "Delay": 0.1, "FirstTime": false } } ] },
    { "name": "Defaults", "active": false, "components": [ { "type": "animateUI" }, { "type": "ScaleMeNow" } ] }
  ] })"));
  EXPECT_THAT(log.Texts(), ::testing::IsEmpty());

  const auto& set = On<animateUI>("Set");
  EXPECT_TRUE(set.PositionX && set.PositionY && set.ScaleThis && set.loop && set.LoopMovenentX);
  EXPECT_FLOAT_EQ(set.delay, 0.5F);
  EXPECT_FLOAT_EQ(set.time, 0.75F);
  EXPECT_FLOAT_EQ(set.MoveFromX, -3.0F);
  EXPECT_FLOAT_EQ(set.MoveFromY, 4.0F);
  EXPECT_FLOAT_EQ(set.MovementX, -2.0F);
  EXPECT_FLOAT_EQ(set.scaleLength, 1.2F);
  const auto& setPop = On<ScaleMeNow>("Set");
  EXPECT_FLOAT_EQ(setPop.Time, 0.4F);
  EXPECT_FLOAT_EQ(setPop.Delay, 0.1F);
  EXPECT_FALSE(setPop.FirstTime);

  const auto& defaults = On<animateUI>("Defaults");
  EXPECT_FALSE(defaults.PositionX || defaults.PositionY || defaults.ScaleThis || defaults.loop ||
               defaults.LoopMovenentX);
  EXPECT_EQ(defaults.delay, 0.0F);
  EXPECT_EQ(defaults.time, 0.25F);
  EXPECT_EQ(defaults.MoveFromX, 0.0F);
  EXPECT_EQ(defaults.MoveFromY, 0.0F);
  EXPECT_EQ(defaults.MovementX, 0.0F);
  EXPECT_EQ(defaults.scaleLength, 1.05F);
  const auto& defaultPop = On<ScaleMeNow>("Defaults");
  EXPECT_EQ(defaultPop.Time, 0.25F);
  EXPECT_EQ(defaultPop.Delay, 0.25F);
  EXPECT_TRUE(defaultPop.FirstTime);
}

TEST_F(UIAnimationScene, ImpossibleDurationsAndDelaysAreToldWithTheElementAndReplaced) {
  // These objects are active, so they start while the scene is built, and the corrections are
  // already logged and in place when BuildScene returns.
  ASSERT_TRUE(BuildScene(R"({ "objects": [
    { "name": "Title", "components": [ { "type": "animateUI", "fields": { "delay": -1, "time": -3 } } ] },
    { "name": "Badge", "components": [ { "type": "ScaleMeNow", "fields": { "Time": -0.5, "Delay": -2 } } ] },
    { "name": "Breath", "components": [ { "type": "animateUI", "fields": { "loop": true, "time": 0 } } ] }
  ] })"));
  // Exactly these five messages, in whatever order the components start. A time of 0 is told of
  // only for the loop; a one-shot tween may have it.
  EXPECT_THAT(log.Texts(), ::testing::UnorderedElementsAre(
                               "ui: animateUI on 'Title' has a delay of -1; it is 0",
                               "ui: animateUI on 'Title' has a time of -3; it is 0.25",
                               "ui: ScaleMeNow on 'Badge' has a Time of -0.5; it is 0.25",
                               "ui: ScaleMeNow on 'Badge' has a Delay of -2; it is 0.25",
                               "ui: animateUI on 'Breath' has a time of 0 for a loop, whose legs would never leave "
                               "their far end; it is 0.25"));
  EXPECT_EQ(On<animateUI>("Breath").time, 0.25F);
  const auto& title = On<animateUI>("Title");
  EXPECT_EQ(title.delay, 0.0F);
  EXPECT_EQ(title.time, 0.25F);
  // "Title" sets no flag, so it is hidden on activation and waits for its delay, now 0.
  EXPECT_EQ(title.Object().LocalScale(), glm::vec3(0, 0, 0));
  const auto& badge = On<ScaleMeNow>("Badge");
  EXPECT_EQ(badge.Time, 0.25F);
  EXPECT_EQ(badge.Delay, 0.25F);
  Frames(1);
  EXPECT_EQ(title.Object().LocalScale(), glm::vec3(1, 1, 1)) << "shown after the delay it was given instead";
  // With the frame above this makes 30: the Delay and the Time of "Badge", both replaced by 0.25
  // s.
  Frames(29);
  EXPECT_EQ(badge.Object().LocalScale(), glm::vec3(1, 1, 1));
}

// A scene author's 0 for a one-shot tween or a delay means at once, not a made-up
// quarter second: the element is back at its own place and scale on the next frame.
TEST_F(UIAnimationScene, ZeroDurationsAndDelaysAreKeptAndMeanAtOnce) {
  ASSERT_TRUE(BuildScene(R"({ "objects": [
    { "name": "Slide", "position": [2, 0, 0], "components": [
        { "type": "animateUI", "fields": { "PositionX": true, "MoveFromX": -5, "time": 0 } } ] },
    { "name": "Pop", "components": [ { "type": "ScaleMeNow", "fields": { "Time": 0, "Delay": 0 } } ] }
  ] })"));
  EXPECT_THAT(log.Texts(), ::testing::IsEmpty());
  EXPECT_EQ(On<animateUI>("Slide").time, 0.0F);
  EXPECT_EQ(On<ScaleMeNow>("Pop").Time, 0.0F);
  // Two frames are far short of a quarter second. If 0 had been replaced by 0.25, "Slide" would
  // still be near x = -5 and "Pop" still invisible.
  Frames(2);
  EXPECT_EQ(On<animateUI>("Slide").Object().Position().x, 2.0F);
  EXPECT_EQ(On<animateUI>("Slide").Object().LocalScale(), glm::vec3(1, 1, 1));
  EXPECT_EQ(On<ScaleMeNow>("Pop").Object().LocalScale(), glm::vec3(1, 1, 1));
}

} // namespace
} // namespace game::testing
