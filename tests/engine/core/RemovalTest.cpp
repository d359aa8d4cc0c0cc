/*
 * Pins down when removal takes effect and what it takes along. Remove and RemoveAfter only ask for
 * it; the frame still runs its steps, and removal is carried out when the frame ends, after which
 * handles read none. Several tests run a frame and clear the journal first, so that its exact
 * order shows removal alone. Busy starts work on its host whose end can be seen there too.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Removal = EngineTest;

TEST_F(Removal, TakesEffectAtTheEndOfTheFrameAndHandlesThenReadNone) {
  SceneObject& customer = world.CreateObject("Customer");
  SceneObject& bubble = world.CreateObject("Bubble", &customer);
  Probe& probe = customer.AddComponent<Probe>("customer");
  Handle<SceneObject> customerHandle = customer;
  Handle<SceneObject> bubbleHandle = bubble;
  Handle<Probe> probeHandle = probe;
  Frames(1);
  Journal().clear();

  world.Remove(customer);
  EXPECT_TRUE(customerHandle) << "still there until the frame ends";
  EXPECT_TRUE(customerHandle->IsBeingRemoved());
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("customer:frame", "customer:after", "customer:deactivate", "customer:remove"));
  EXPECT_FALSE(customerHandle);
  EXPECT_FALSE(bubbleHandle) << "children go with their parent";
  EXPECT_TRUE(probeHandle.IsNone());
  EXPECT_EQ(probeHandle.Get(), nullptr);
  EXPECT_EQ(world.RootCount(), 0U);

  Journal().clear();
  Frames(1);
  EXPECT_THAT(Journal(), IsEmpty()) << "a removed object gets no calls";
}

TEST_F(Removal, AReusedSlotNeverAnswersForItsFormerOwner) {
  Handle<SceneObject> old = world.CreateObject("Old");
  world.Remove(*old);
  Frames(1);
  SceneObject& fresh = world.CreateObject("Fresh");
  EXPECT_EQ(fresh.Slot().index, old.Id().index) << "the test means to reuse the slot";
  // Both objects had the same slot index, so the old handle can read none only because more than
  // the index is compared.
  EXPECT_FALSE(old);
  EXPECT_TRUE(Handle<SceneObject>(fresh));
}

TEST_F(Removal, SingleComponentGoesAndItsObjectStays) {
  SceneObject& object = world.CreateObject("Object");
  Probe& first = object.AddComponent<Probe>("first");
  object.AddComponent<Probe>("second");
  Handle<Probe> firstHandle = first;
  Frames(1);
  Journal().clear();

  world.Remove(first);
  Frames(1);
  // Each step runs over both components before the next begins, and the removed one still takes
  // its part in the frame.
  EXPECT_THAT(Journal(), ElementsAre("first:frame", "second:frame", "first:after", "second:after", "first:deactivate",
                                     "first:remove"));
  EXPECT_FALSE(firstHandle);
  EXPECT_EQ(object.ComponentCount(), 1U);
  EXPECT_EQ(object.GetComponent<Probe>()->name, "second");
}

TEST_F(Removal, NeverActivatedObjectIsRemovedWithoutSteps) {
  SceneObject& hidden = world.CreateObject("Hidden");
  // Switched off before the probe is added, so the probe is never on an active object and gets no
  // creation step.
  hidden.SetActive(false);
  hidden.AddComponent<Probe>("hidden");
  world.Remove(hidden);
  Frames(1);
  EXPECT_THAT(Journal(), IsEmpty()) << "no removal step for a component that was never created";
}

TEST_F(Removal, AfterADelayCountsGameTime) {
  Handle<SceneObject> effect = world.CreateObject("Effect");
  world.RemoveAfter(*effect, 2.0F);
  // A frame is 1/60 s: 119 frames make about 1.98 s and the 120th reaches 2 s. The 100 frames at
  // time scale 0 add nothing in between.
  Frames(119);
  EXPECT_TRUE(effect);
  world.GetClock().SetTimeScale(0.0F);
  Frames(100);
  EXPECT_TRUE(effect) << "a paused game holds delayed removals";
  world.GetClock().SetTimeScale(1.0F);
  Frames(1);
  EXPECT_FALSE(effect) << "gone at the end of the frame at which 2 s of game time have passed";
}

TEST_F(Removal, AfterADelayASingleComponentGoesAndItsObjectStays) {
  SceneObject& customer = world.CreateObject("Customer");
  Probe& bubble = customer.AddComponent<Probe>("bubble");
  customer.AddComponent<Probe>("walker");
  Handle<Probe> bubbleHandle = bubble;
  Handle<SceneObject> customerHandle = customer;
  Frames(1);
  world.RemoveAfter(bubble, 0.5F);
  // The delay counts from the call, so the frame run before it is left out: 29 + 1 frames make 0.5
  // s.
  Frames(29);
  EXPECT_TRUE(bubbleHandle);
  Journal().clear();
  Frames(1);
  EXPECT_FALSE(bubbleHandle) << "gone at the end of the frame at which 0.5 s have passed";
  EXPECT_THAT(Journal(), ElementsAre("bubble:frame", "walker:frame", "bubble:after", "walker:after",
                                     "bubble:deactivate", "bubble:remove"));
  ASSERT_TRUE(customerHandle);
  ASSERT_EQ(customer.ComponentCount(), 1U);
  EXPECT_EQ(customer.GetComponent<Probe>()->name, "walker");
  Journal().clear();
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("walker:frame", "walker:after"));
}

// A component that removes another object from its removal step, and starts
// work on its host that removal must end.
class Busy : public Component {
public:
  // CallLater and onComplete name these methods as strings, so they are registered here under
  // those names.
  static void Describe(TypeBuilder<Busy>& type) {
    type.Method<&Busy::Late>("Late");
    type.Method<&Busy::Done>("Done");
  }
  // The call is due after 30 frames and the tween ends after 60, so both are still pending when
  // the test removes the host in its third frame.
  void OnStart() override {
    StartSequence(Forever());
    CallLater("Late", 0.5F);
    Tweens().Start(
        {.kind = TweenKind::MoveTo, .target = Object(), .values = {10, 0, 0}, .duration = 1.0F, .onComplete = "Done"});
  }
  void OnRemove() override {
    if (SceneObject* other = partner.Get()) GetWorld().Remove(*other);
  }
  void Late() { Journal().push_back("late"); }
  void Done() { Journal().push_back("tween done"); }

  Handle<SceneObject> partner;

private:
  Sequence Forever() {
    // The loop never ends, so this destructor runs only when the suspended coroutine is destroyed;
    // its journal line proves that removal did that.
    struct Witness {
      ~Witness() { Journal().push_back("sequence ended"); }
    } witness;
    for (;;) {
      co_await NextFrame();
      Journal().push_back("tick");
    }
  }
};

TEST_F(Removal, EndsTheSequencesCallsAndTweensTheObjectHosts) {
  SceneObject& host = world.CreateObject("Host");
  Busy& busy = host.AddComponent<Busy>();
  Handle<SceneObject> partner = world.CreateObject("Partner");
  busy.partner = partner;
  // The first frame starts the sequence, which waits at once; the second resumes it and gives the
  // one tick.
  Frames(2);
  EXPECT_THAT(Journal(), ElementsAre("tick"));
  const std::size_t framesBefore = Sequence::LiveFrames();

  world.Remove(host);
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("tick", "tick", "sequence ended"));
  EXPECT_EQ(Sequence::LiveFrames(), framesBefore - 1);
  EXPECT_EQ(world.Tweens().Count(), 0U);
  EXPECT_FALSE(partner) << "a removal step may remove more, in the same frame";

  Journal().clear();
  // 120 frames are 2 s, beyond both the 0.5 s call and the 1 s tween.
  Frames(120);
  EXPECT_THAT(Journal(), IsEmpty()) << "no delayed call, tween callback or sequence step after removal";
}

} // namespace
} // namespace engine::testing
