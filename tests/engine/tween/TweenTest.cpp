/*
 * Checks tweens, which move an object's position, scale or rotation, or a plain number, over time.
 * A test starts requests, runs frames at 60 a second and compares the object with the value the
 * easing curve gives for that frame; callbacks arrive by name at a receiver component that records
 * them. A tween asked for on one frame takes its first step on the next, so a duration of half a
 * second ends exactly 30 frames later. Much of the rest is about what ends a tween early: a rival
 * of the same kind, a stop, or its object being switched off. Each of these leaves a different
 * value behind and treats the completion callback in its own way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <gmock/gmock.h>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Receives tween callbacks by name.
class Receiver : public Component {
public:
  // A request names its callbacks by text, so a method that isn't registered here can't be
  // reached.
  static void Describe(TypeBuilder<Receiver>& type) {
    type.Name("Receiver");
    type.Method<&Receiver::Step>("Step");
    type.Method<&Receiver::Done>("Done");
  }
  void Step(float value) { values.push_back(value); }
  void Done() { ++done; }
  std::vector<float> values;
  int done = 0;
};

// The members are built in this order, and the receiver sits on the object that is tweened, where
// callbacks go when a request names no other target.
class Tweens : public EngineTest {
protected:
  SceneObject& object = world.CreateObject("Element");
  Receiver& receiver = object.AddComponent<Receiver>();
  Tweener& tweens = world.Tweens();
};

TEST(Ease, CurvesFollowTheirFormulas) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // The two Back curves mirror each other: -0.0877 going in and 1.0877 going out add up to 1 at
  // the middle. The exponential formula alone would end at 1 - 2^-10 = 0.99902, outside the
  // tolerance of 0.0001, so the end value 1 has to be exact in its own right.
  const Case cases[] = {
      {Ease::Linear, 0.25F, 0.25F},
      {Ease::EaseOutExpo, 0.5F, 0.96875F}, // 1 - 2^-5
      {Ease::EaseOutExpo, 1.0F, 1.0F},
      {Ease::EaseInBack, 0.5F, -0.0876975F},
      {Ease::EaseOutBack, 0.5F, 1.0876975F},
      {Ease::Spring, 0.0F, 0.0F},
      {Ease::Spring, 1.0F, 1.0F},
      {Ease::EaseInBack, 1.0F, 1.0F},
      {Ease::EaseOutBack, 0.0F, 0.0F},
      // The spring: a quick rise, a peak near 8 % over at 0.6, a dip under 1, and a
      // last small swing over before it rests.
      {Ease::Spring, 0.25F, 0.663337F},
      {Ease::Spring, 0.5F, 1.051016F},
      {Ease::Spring, 0.6F, 1.082105F},
      {Ease::Spring, 0.8F, 0.972358F},
      {Ease::Spring, 0.95F, 1.00795F},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4F) << static_cast<int>(c.ease) << " at " << c.t;

  float highest = 0.0F;
  // Samples the whole curve in steps of a hundredth, so the overshoot is found wherever its peak
  // lies.
  for (int i = 0; i <= 100; ++i) highest = std::max(highest, Evaluate(Ease::Spring, static_cast<float>(i) / 100.0F));
  EXPECT_GT(highest, 1.05F) << "a spring overshoots before it settles";
}

// A "to" tween ends at the given values. A "from" tween begins there and ends where the object was
// before, which for a new object is position 0 and scale 1.
TEST_F(Tweens, EachKindReachesItsTargetAfterItsDuration) {
  struct Case {
    const char* name;
    TweenRequest request;
    glm::vec3 position, scale, euler;
  };
  const glm::vec3 one{1, 1, 1};
  const Case cases[] = {
      {"move to", {.kind = TweenKind::MoveTo, .values = {4, 5, 6}}, {4, 5, 6}, one, {0, 0, 0}},
      {"move from", {.kind = TweenKind::MoveFrom, .values = {4, 5, 6}}, {0, 0, 0}, one, {0, 0, 0}},
      {"scale to", {.kind = TweenKind::ScaleTo, .values = {2, 3, 4}}, {0, 0, 0}, {2, 3, 4}, {0, 0, 0}},
      {"scale from", {.kind = TweenKind::ScaleFrom, .values = {0, 0, 0}}, {0, 0, 0}, one, {0, 0, 0}},
      {"rotate to", {.kind = TweenKind::RotateTo, .values = {0, 90, 0}}, {0, 0, 0}, one, {0, 90, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& target = world.CreateObject(c.name);
    // The table is const and its rows have no target yet, so each case completes a copy.
    TweenRequest request = c.request;
    request.target = target;
    request.duration = 0.5F;
    tweens.Start(request);
    Frames(30);
    EXPECT_TRUE(Near(target.Position(), c.position));
    EXPECT_TRUE(Near(target.LocalScale(), c.scale));
    EXPECT_TRUE(Near(target.EulerAngles(), c.euler, 1e-3F));
    // A finished tween is taken off the list on the frame it ends.
    EXPECT_EQ(tweens.Count(), 0U);
  }
}

TEST_F(Tweens, DefaultsAreOneSecondNoDelayAndEaseOutExpo) {
  tweens.Start({.kind = TweenKind::MoveTo, .target = object, .values = {10, 0, 0}});
  Frames(30);
  // Half way in time is not half way in distance: the curve gives 0.96875, so x is already 9.6875.
  EXPECT_NEAR(object.Position().x, 10.0F * Evaluate(Ease::EaseOutExpo, 0.5F), 1e-3F);
  Frames(29);
  // One frame before the end the curve is still short of 1, so the tween has neither arrived early
  // nor been cut off.
  EXPECT_LT(object.Position().x, 10.0F);
  Frames(1);
  EXPECT_EQ(object.Position().x, 10.0F) << "a tween asked for at frame 0 steps from frame 1 and ends at frame 60";
}

TEST_F(Tweens, ValueTweenIsLinearByDefaultAndHandsOverTheEndValueExactly) {
  tweens.Start({.kind = TweenKind::Value,
                .target = object,
                .from = 0.0F,
                .to = 0.3F,
                .duration = 0.05F,
                .onStep = "Step",
                .onComplete = "Done"});
  // 0.05 seconds are 3 frames, and the linear values are a third, two thirds and the whole of 0.3.
  Frames(3);
  ASSERT_EQ(receiver.values.size(), 3U);
  EXPECT_NEAR(receiver.values[0], 0.1F, 1e-5F);
  EXPECT_NEAR(receiver.values[1], 0.2F, 1e-5F);
  // Compared exactly: the last step hands over `to` itself, not a sum that rounding has moved.
  EXPECT_EQ(receiver.values[2], 0.3F);
  EXPECT_EQ(receiver.done, 1);
}

// Two tweens of a number on one object neither replace each other nor count as duplicates, even
// when their settings are the same. Each gives 6 steps, 12 in all.
TEST_F(Tweens, ValueTweensRunSideBySide) {
  tweens.Start({.kind = TweenKind::Value, .target = object, .from = 0, .to = 100, .duration = 0.1F, .onStep = "Step"});
  tweens.Start({.kind = TweenKind::Value, .target = object, .from = 0, .to = 100, .duration = 0.1F, .onStep = "Step"});
  Frames(6);
  EXPECT_EQ(receiver.values.size(), 12U);
  EXPECT_EQ(receiver.values.back(), 100.0F);
}

TEST_F(Tweens, OnlyTheGivenCoordinatesMove) {
  object.SetPosition({1, 2, 3});
  tweens.Start(
      {.kind = TweenKind::MoveTo, .target = object, .values = {9, 0, 0}, .axes = Axes::X, .ease = Ease::Linear});
  Frames(30);
  // The tween is still running here. It must write x alone and leave the new y in place, not put
  // back the whole position it read at the start.
  object.SetPosition({object.Position().x, 7, 3}); // someone else owns y
  Frames(30);
  EXPECT_TRUE(Near(object.Position(), {9, 7, 3}));

  object.SetLocalScale({2, 2, 2});
  tweens.Start({.kind = TweenKind::ScaleFrom, .target = object, .values = {0.1F, 0.1F, 0}, .axes = Axes::XY});
  // z stays 2 although the request carries a 0 there, because the axes leave it out.
  EXPECT_TRUE(Near(object.LocalScale(), {0.1F, 0.1F, 2})) << "a from request sets the given coordinates at once";
  Frames(60);
  EXPECT_TRUE(Near(object.LocalScale(), {2, 2, 2}));
}

// The parent stands at x = 100. The same values {1, 2, 3} end at 101 in the world when taken as
// local, and at 1 when taken as world coordinates.
TEST_F(Tweens, LocalSpaceMovesRelativeToTheParent) {
  SceneObject& parent = world.CreateObject("Parent");
  parent.SetPosition({100, 0, 0});
  object.SetParent(&parent, false);
  tweens.Start({.kind = TweenKind::MoveTo, .target = object, .values = {1, 2, 3}, .space = Space::Local});
  SceneObject& other = world.CreateObject("Other", &parent);
  tweens.Start({.kind = TweenKind::MoveTo, .target = other, .values = {1, 2, 3}, .space = Space::World});
  Frames(60);
  EXPECT_TRUE(Near(object.Position(), {101, 2, 3}));
  EXPECT_TRUE(Near(other.Position(), {1, 2, 3}));
}

TEST_F(Tweens, DelayWaitsAndTheStartIsReadWhenItStarts) {
  tweens.Start({.kind = TweenKind::MoveTo,
                .target = object,
                .values = {10, 0, 0},
                .duration = 1.0F,
                .delay = 1.0F,
                .ease = Ease::Linear});
  // Frame 30 is in the middle of the delay.
  Frames(30);
  object.SetPosition({4, 0, 0}); // moved during the delay
  Frames(30);
  // The delay ends here, and the tween has not moved the object yet.
  EXPECT_TRUE(Near(object.Position(), {4, 0, 0}));
  Frames(30);
  // The way is now 4 to 10, and half of it leads to 7. A start read at the time of the request
  // would have given 5.
  EXPECT_TRUE(Near(object.Position(), {7, 0, 0})) << "half way from where it stood when the delay ended";
  Frames(30);
  EXPECT_TRUE(Near(object.Position(), {10, 0, 0}));
}

TEST_F(Tweens, RotationTakesTheShortestArc) {
  object.SetEulerAngles({0, 350, 0});
  tweens.Start(
      {.kind = TweenKind::RotateTo, .target = object, .values = {0, 0, 0}, .duration = 1.0F, .ease = Ease::Linear});
  Frames(30);
  // From 350 to 0 the short way is 10 degrees forward, so the middle is 355. Blending the plain
  // numbers would have given 175.
  EXPECT_NEAR(object.EulerAngles().y, 355.0F, 1e-2F);
  Frames(30);
  // The angle may read as 0 or as 360, which are the same turn. The cosine is 1 for both.
  EXPECT_NEAR(std::cos(glm::radians(object.EulerAngles().y)), 1.0F, 1e-6F);
}

TEST_F(Tweens, PingPongGoesThereAndBackEndlessly) {
  tweens.Start({.kind = TweenKind::ScaleTo,
                .target = object,
                .values = {1.05F, 1.05F, 0},
                .axes = Axes::XY,
                .duration = 0.5F,
                .ease = Ease::Linear,
                .loop = Loop::PingPong,
                .onComplete = "Done"});
  // One way takes 30 frames. Frame 45 is half way back, at 1.025, and frame 60 is the start again.
  Frames(30);
  EXPECT_TRUE(Near(object.LocalScale(), {1.05F, 1.05F, 1}));
  Frames(15);
  EXPECT_TRUE(Near(object.LocalScale(), {1.025F, 1.025F, 1}));
  Frames(15);
  EXPECT_TRUE(Near(object.LocalScale(), {1, 1, 1}));
  Frames(600);
  EXPECT_EQ(tweens.Count(), 1U);
  EXPECT_EQ(receiver.done, 0) << "a loop never completes";
}

// With the time scale at 0 the real-time tween covers its 15 frames and leaves the list, while the
// other has not moved and still counts.
TEST_F(Tweens, RealTimeTweensIgnoreTheTimeScale) {
  SceneObject& paused = world.CreateObject("Paused");
  tweens.Start({.kind = TweenKind::MoveTo, .target = object, .values = {1, 0, 0}, .duration = 0.25F, .realTime = true});
  tweens.Start({.kind = TweenKind::MoveTo, .target = paused, .values = {1, 0, 0}, .duration = 0.25F});
  world.GetClock().SetTimeScale(0.0F);
  Frames(15);
  EXPECT_EQ(object.Position().x, 1.0F);
  EXPECT_EQ(paused.Position().x, 0.0F);
  EXPECT_EQ(tweens.Count(), 1U);
}

// The coin has no receiver, so the callback arrives only if the request's own completion target is
// used.
TEST_F(Tweens, CompletionIsCalledOnTheGivenObject) {
  SceneObject& mover = world.CreateObject("Coin");
  tweens.Start({.kind = TweenKind::MoveTo,
                .target = mover,
                .values = {1, 0, 0},
                .duration = 0.1F,
                .onComplete = "Done",
                .onCompleteTarget = object});
  Frames(6);
  EXPECT_EQ(receiver.done, 1);
  EXPECT_FALSE(log.Contains("has a method"));

  tweens.Start({.kind = TweenKind::MoveTo, .target = mover, .values = {2, 0, 0}, .onComplete = "Dnoe"});
  // The name is looked up when the tween is started: no frame runs between the request and this
  // check.
  EXPECT_TRUE(log.Contains("no component of 'Coin' has a method 'Dnoe()'")) << "a designer's typo is reported";
}

// Rivalry goes by object and kind, not by axes. The second request moves z alone and still stops
// the one moving x, while the scale tween carries on.
TEST_F(Tweens, ASecondTweenOfTheSameKindStopsTheRunningOne) {
  tweens.Start({.kind = TweenKind::MoveTo, .target = object, .values = {10, 0, 0}, .onComplete = "Done"});
  Frames(30);
  tweens.Start({.kind = TweenKind::MoveTo,
                .target = object,
                .values = {0, 0, 5},
                .axes = Axes::Z,
                .duration = 0.5F,
                .ease = Ease::Linear});
  tweens.Start({.kind = TweenKind::ScaleTo, .target = object, .values = {3, 3, 3}}); // another kind runs on
  Frames(30);
  // The second starts at frame 31, after the first took its step of that frame.
  EXPECT_NEAR(object.Position().x, 10.0F * Evaluate(Ease::EaseOutExpo, 31.0F / 60.0F), 1e-3F)
      << "x stays where the first one was stopped";
  EXPECT_EQ(object.Position().z, 5.0F);
  Frames(60);
  EXPECT_EQ(receiver.done, 0) << "a stopped tween does not complete";
  EXPECT_TRUE(Near(object.LocalScale(), {3, 3, 3}));
}

// A button pressed twice shows why: a restart from x = 5 would be at 7.5 by frame 60, and the
// object would arrive late.
TEST_F(Tweens, AnIdenticalSecondRequestIsDropped) {
  const TweenRequest request{
      .kind = TweenKind::MoveTo, .target = object, .values = {10, 0, 0}, .ease = Ease::Linear, .onComplete = "Done"};
  tweens.Start(request);
  Frames(30);
  tweens.Start(request);
  Frames(30);
  EXPECT_EQ(object.Position().x, 10.0F) << "the first one ran on to its end";
  EXPECT_EQ(receiver.done, 1);
  // Time enough for a second run to have completed, had one been kept.
  Frames(60);
  EXPECT_EQ(receiver.done, 1);
}

TEST_F(Tweens, ASecondRequestThatDiffersInAnyOneSettingReplacesTheRunningOne) {
  SceneObject& elsewhere = world.CreateObject("Elsewhere");
  // Has a receiver too, so a completion sent there is a valid request.
  elsewhere.AddComponent<Receiver>();
  const TweenRequest first{
      .kind = TweenKind::MoveTo, .target = object, .values = {10, 0, 0}, .ease = Ease::Linear, .onComplete = "Done"};
  struct Case {
    const char* name;
    TweenRequest second;
    bool replaces;
  };
  // Copies the first request and lets the caller change one setting, so a row differs in that
  // setting alone.
  auto with = [&first](auto change) {
    TweenRequest request = first;
    change(request);
    return request;
  };
  const Case cases[] = {
      {"the same in every setting", first, false},
      {"target values", with([](TweenRequest& r) {
         r.values = {10, 0, 4};
       }),
       true},
      {"axes", with([](TweenRequest& r) { r.axes = Axes::XY; }), true},
      {"space", with([](TweenRequest& r) { r.space = Space::Local; }), true},
      {"duration", with([](TweenRequest& r) { r.duration = 2.0F; }), true},
      {"ease", with([](TweenRequest& r) { r.ease = Ease::Spring; }), true},
      {"loop", with([](TweenRequest& r) { r.loop = Loop::PingPong; }), true},
      {"real time", with([](TweenRequest& r) { r.realTime = true; }), true},
      {"completion", with([](TweenRequest& r) { r.onComplete = {}; }), true},
      {"completion receiver", with([&](TweenRequest& r) { r.onCompleteTarget = elsewhere; }), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    object.SetPosition({0, 0, 0});
    const TweenId running = tweens.Start(first);
    Frames(30);
    const TweenId second = tweens.Start(c.second);
    // The second tween takes over on its first step, so a frame has to pass before the ids are
    // asked about.
    Frames(1);
    EXPECT_EQ(tweens.IsRunning(running), !c.replaces);
    // A dropped request gives an id that is not running; it is not the id of the tween that
    // carries on.
    EXPECT_EQ(tweens.IsRunning(second), c.replaces);
    // Endless and long tweens would otherwise reach into the next case and be its rivals.
    tweens.StopAll(object);
  }
}

TEST_F(Tweens, ARivalStillInItsDelayStopsNothingUntilItStarts) {
  // A rival asked for while one runs: the running one goes on through the delay.
  const TweenId running = tweens.Start(
      {.kind = TweenKind::MoveTo, .target = object, .values = {10, 0, 0}, .duration = 2.0F, .ease = Ease::Linear});
  Frames(30);
  const TweenId rival = tweens.Start({.kind = TweenKind::MoveTo,
                                      .target = object,
                                      .values = {0, 0, 5},
                                      .axes = Axes::Z,
                                      .duration = 0.5F,
                                      .delay = 0.5F,
                                      .ease = Ease::Linear});
  // One frame before the delay ends. The running tween has done 59 of its 120 frames.
  Frames(29);
  EXPECT_TRUE(tweens.IsRunning(running));
  EXPECT_NEAR(object.Position().x, 10.0F * 59.0F / 120.0F, 1e-4F);
  Frames(1); // the rival's delay ends: it starts, after the running one's step of this frame
  EXPECT_FALSE(tweens.IsRunning(running));
  Frames(30);
  // The running tween still takes its step on frame 60, 60 of 120, and is stopped after it, so x
  // rests at 5.
  EXPECT_NEAR(object.Position().x, 5.0F, 1e-4F) << "stopped where it stood when the rival started";
  EXPECT_EQ(object.Position().z, 5.0F);
  EXPECT_FALSE(tweens.IsRunning(rival));

  // The other way round: one still in its delay is not stopped by one that starts.
  object.SetPosition({0, 0, 0});
  const TweenId waiting = tweens.Start({.kind = TweenKind::MoveTo,
                                        .target = object,
                                        .values = {10, 0, 0},
                                        .duration = 0.5F,
                                        .delay = 1.0F,
                                        .ease = Ease::Linear});
  // Starts at once, while the other waits 60 frames. A tween counts as running during its delay,
  // which is why both are reported so at frame 59.
  const TweenId starting = tweens.Start(
      {.kind = TweenKind::MoveTo, .target = object, .values = {0, 0, 5}, .axes = Axes::Z, .duration = 2.0F});
  Frames(59);
  EXPECT_TRUE(tweens.IsRunning(waiting));
  EXPECT_TRUE(tweens.IsRunning(starting));
  Frames(1);
  EXPECT_FALSE(tweens.IsRunning(starting)) << "stopped when the waiting one started";
  Frames(30);
  EXPECT_EQ(object.Position().x, 10.0F);
}

// What a switched-off object is left with depends on the tween. A one-shot goes to its end and
// reports it; an endless loop has no end, so it returns to its starting values.
TEST_F(Tweens, SwitchingTheObjectOffSettlesItsTweens) {
  SceneObject& child = world.CreateObject("Child", &object);
  // The child has no receiver, so the completion is sent to the parent. It is the only one of the
  // three tweens that asks for a completion.
  tweens.Start({.kind = TweenKind::MoveTo,
                .target = child,
                .values = {5, 0, 0},
                .onComplete = "Done",
                .onCompleteTarget = object});
  tweens.Start({.kind = TweenKind::Value, .target = object, .from = 0, .to = 300, .duration = 2.0F, .onStep = "Step"});
  object.SetLocalScale({2, 2, 2});
  tweens.Start({.kind = TweenKind::ScaleTo, .target = object, .values = {4, 4, 4}, .loop = Loop::PingPong});
  Frames(20);

  object.SetActive(false); // the parent: its child goes off too
  EXPECT_TRUE(Near(child.Position(), {5, 0, 0})) << "a one-shot tween jumps to its end";
  EXPECT_EQ(receiver.done, 1);
  // The end value is handed over as a last step, although only 20 of the 120 frames had run.
  EXPECT_EQ(receiver.values.back(), 300.0F);
  EXPECT_TRUE(Near(object.LocalScale(), {2, 2, 2})) << "a loop goes back to where it started";
  EXPECT_EQ(tweens.Count(), 0U);
}

// Leaves for the scene root when its object is switched off, and so is on again.
class Homing : public Component {
public:
  // Runs while the parent is being switched off. Without a parent there is nothing to leave, so
  // switching off the object itself stays in force.
  void OnDeactivate() override {
    if (Object().Parent() != nullptr) Object().SetParent(nullptr);
  }
};

// Tweens may settle only if the object is still off once its own `OnDeactivate` has run. Settling
// any earlier would throw this object to x = 10 half way through its move.
TEST_F(Tweens, ASwitchOffThatTheObjectsOwnStepUndoesSettlesNothing) {
  SceneObject& tray = world.CreateObject("Tray");
  object.SetParent(&tray);
  object.AddComponent<Homing>();
  const TweenId id = tweens.Start(
      {.kind = TweenKind::MoveTo, .target = object, .values = {10, 0, 0}, .ease = Ease::Linear, .onComplete = "Done"});
  Frames(30);
  tray.SetActive(false);
  ASSERT_TRUE(object.ActiveInScene());
  EXPECT_TRUE(tweens.IsRunning(id));
  EXPECT_NEAR(object.Position().x, 5.0F, 1e-4F);
  EXPECT_EQ(receiver.done, 0);
  Frames(30);
  EXPECT_EQ(receiver.done, 1) << "it ran on to its end";
}

// Each switch-off has to settle the pop-in at the designed scale. Otherwise the next "from"
// request would read a half-grown scale as its goal, and the element would rest a little off after
// each round.
TEST_F(Tweens, AnElementHiddenMidPopInPopsInAgainAndRestsAtItsDesignedScale) {
  const glm::vec3 designed{1.5F, 1.5F, 1};
  object.SetLocalScale(designed);
  const TweenRequest popIn{.kind = TweenKind::ScaleFrom,
                           .target = object,
                           .values = {0.1F, 0.1F, 0},
                           .axes = Axes::XY,
                           .duration = 0.25F,
                           .ease = Ease::EaseOutBack,
                           .realTime = true};
  for (int shown = 0; shown < 5; ++shown) {
    tweens.Start(popIn);
    EXPECT_TRUE(Near(object.LocalScale(), {0.1F, 0.1F, 1}));
    // A third of the 15 frames, so the element is hidden in the middle of its pop.
    Frames(5);
    object.SetActive(false);
    object.SetActive(true);
  }
  tweens.Start(popIn);
  Frames(15);
  EXPECT_TRUE(Near(object.LocalScale(), designed)) << "no drift after five interrupted pop-ins";
}

// Starting is allowed while the object is off. The tween doesn't wait for it to come back: the
// next frame takes it straight to its end and calls the completion.
TEST_F(Tweens, ARequestForAnObjectThatIsOffSettlesAtTheNextStep) {
  object.SetActive(false);
  tweens.Start({.kind = TweenKind::MoveTo, .target = object, .values = {3, 0, 0}, .onComplete = "Done"});
  Frames(1);
  EXPECT_EQ(object.Position().x, 3.0F);
  EXPECT_EQ(receiver.done, 1);
}

// A delay that has not run out means the tween has not begun, so it is dropped without a jump and
// without callbacks. A "from" request has already shown its start values by then, so dropping it
// must also restore the scale it replaced.
TEST_F(Tweens, ATweenStillInItsDelayWhenItsObjectGoesOffNeverBeginsAndAFromRequestGivesBackItsValues) {
  const glm::vec3 designed{1.5F, 1.5F, 1};
  object.SetPosition({1, 0, 0});
  object.SetLocalScale(designed);
  tweens.Start({.kind = TweenKind::MoveTo, .target = object, .values = {5, 0, 0}, .delay = 1.0F, .onComplete = "Done"});
  tweens.Start({.kind = TweenKind::Value, .target = object, .from = 0, .to = 300, .delay = 1.0F, .onStep = "Step"});
  tweens.Start({.kind = TweenKind::ScaleFrom,
                .target = object,
                .values = {0.1F, 0.1F, 0},
                .axes = Axes::XY,
                .duration = 0.25F,
                .delay = 1.0F});
  // Under way on the same object when it goes off: this one settles.
  tweens.Start({.kind = TweenKind::RotateTo, .target = object, .values = {0, 90, 0}, .duration = 2.0F});
  // Half of the one-second delays.
  Frames(30);
  ASSERT_TRUE(Near(object.LocalScale(), {0.1F, 0.1F, 1})) << "a from request shows its start values at once";

  object.SetActive(false);
  EXPECT_EQ(tweens.Count(), 0U);
  EXPECT_TRUE(Near(object.EulerAngles(), {0, 90, 0}, 1e-3F)) << "the tween under way jumps to its end";
  EXPECT_TRUE(Near(object.Position(), {1, 0, 0})) << "the waiting move never began";
  EXPECT_TRUE(Near(object.LocalScale(), designed)) << "the waiting pop-in gave back the designed scale";
  EXPECT_EQ(receiver.done, 0);
  EXPECT_TRUE(receiver.values.empty());

  object.SetActive(true);
  // Three seconds, longer than the delays and durations together, so a tween that was merely held
  // back would show.
  Frames(180);
  EXPECT_TRUE(Near(object.Position(), {1, 0, 0})) << "dropped, not held until the object is back";
  EXPECT_TRUE(Near(object.LocalScale(), designed));
  EXPECT_EQ(receiver.done, 0);
  EXPECT_TRUE(receiver.values.empty());

  // Asked for with a delay while the object is off: it never begins either.
  object.SetActive(false);
  // The delay makes the difference: without one the same request would settle at the next step, as
  // the test before shows.
  tweens.Start({.kind = TweenKind::MoveTo, .target = object, .values = {3, 0, 0}, .delay = 0.5F, .onComplete = "Done"});
  Frames(60);
  EXPECT_EQ(tweens.Count(), 0U);
  EXPECT_TRUE(Near(object.Position(), {1, 0, 0}));
  EXPECT_EQ(receiver.done, 0);
}

// Stopping is neither settling nor finishing: the object keeps the 5 it had reached after half of
// the way, and the completion isn't called.
TEST_F(Tweens, StopEndsOneTweenWhereItStands) {
  const TweenId id = tweens.Start(
      {.kind = TweenKind::MoveTo, .target = object, .values = {10, 0, 0}, .ease = Ease::Linear, .onComplete = "Done"});
  Frames(30);
  EXPECT_TRUE(tweens.IsRunning(id));
  tweens.Stop(id);
  Frames(60);
  EXPECT_FALSE(tweens.IsRunning(id));
  EXPECT_NEAR(object.Position().x, 5.0F, 1e-4F);
  EXPECT_EQ(receiver.done, 0);
}

TEST_F(Tweens, ARequestWithoutATargetIsLoggedAndIgnored) {
  // The refused request gives back an empty id, so a caller can tell it from a started one.
  EXPECT_EQ(tweens.Start({.kind = TweenKind::MoveTo}), TweenId{});
  EXPECT_TRUE(log.Contains("without a live target"));
  EXPECT_EQ(tweens.Count(), 0U);
}

} // namespace
} // namespace engine::testing
