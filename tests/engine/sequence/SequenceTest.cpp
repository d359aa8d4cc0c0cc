/*
 * Checks coroutines and delayed calls that run on a world's game time. A test component marks the
 * frame number and a word in the shared journal whenever one of its steps or methods runs, so a
 * test asks for work, runs a number of frames and compares the journal with the frames it expects.
 * The fixture's runner makes 60 frames a second, which turns half a second into frame 30. Tests
 * that need another step or a fresh frame count build their own world and clear the journal first,
 * since it is shared between worlds.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes "<frame>:<text>" so tests read when each step ran.
void Mark(const Component& at, const std::string& text) {
  Journal().push_back(std::to_string(at.Time().Frame()) + ":" + text);
}

// An address on the caller's stack (a coroutine's own locals live in its frame, on the heap).
[[gnu::noinline]] std::uintptr_t StackDepth() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// Offers both kinds of timed work: coroutines handed to `StartSequence`, and methods that
// `CallLater` finds by the names registered in `Describe`.
class Host : public Component {
public:
  static void Describe(TypeBuilder<Host>& type) {
    type.Name("Host");
    type.Method<&Host::Ring>("Ring");
    type.Method<&Host::Knock>("Knock");
  }
  void Ring() { Mark(*this, "ring"); }
  void Knock() { Mark(*this, "knock"); }

  // Leaves one mark before the wait, one on the frame the wait ends and one on the frame after.
  // `seconds` is taken by value, so the coroutine keeps its own copy after the caller has
  // returned.
  Sequence Waits(float seconds) {
    Mark(*this, "begin");
    co_await WaitSeconds(seconds);
    Mark(*this, "waited");
    co_await NextFrame();
    Mark(*this, "next frame");
  }

  // Brings one arrival, then hands over to a fresh run of itself. Not recursion:
  // the new run returns here at its first wait, which one compiler cannot see.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
  Sequence Arrivals() {
    co_await WaitSeconds(1.0F);
    ++arrivals;
    // Taken between the two waits, so every run measures at the same point of its body.
    const std::uintptr_t depth = StackDepth();
    deepest = std::min(deepest, depth);
    shallowest = std::max(shallowest, depth);
    co_await WaitSeconds(18.0F);
    // The fresh run goes as far as its first wait and returns here, then this run ends and its
    // frame is freed. One round takes 1 + 18 = 19 seconds.
    StartSequence(Arrivals());
  }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

  // Starts a second sequence without awaiting it. The marks around the start show that the inner
  // one runs to its first wait within the call.
  Sequence Outer() {
    Mark(*this, "outer");
    StartSequence(Waits(0.5F));
    Mark(*this, "outer goes on");
    co_await NextFrame();
    Mark(*this, "outer done");
  }

  int arrivals = 0;
  // Where on the stack the arrival step ran: the stack grows down, so a run that
  // nested inside the last one would keep lowering `deepest`.
  std::uintptr_t deepest = UINTPTR_MAX;
  // Starts at the lowest value, as `deepest` starts at the highest, so the first arrival sets
  // both.
  std::uintptr_t shallowest = 0;
};

class Sequences : public EngineTest {
protected:
  // Built after the base class, whose world it needs, and owned by that world.
  Host& host = world.CreateObject("Host").AddComponent<Host>();
};

TEST_F(Sequences, StartRunsAtOnceUpToTheFirstWait) {
  host.StartSequence(host.Waits(1.0F));
  EXPECT_THAT(Journal(), ElementsAre("0:begin")) << "before the caller's next line";
}

TEST_F(Sequences, WaitEndsOnTheFirstFrameWhoseGameTimeReachesIt) {
  host.StartSequence(host.Waits(1.0F));
  // One frame short of a second, so nothing may have happened yet. The next two frames bring the
  // end of the wait and the step after it.
  Frames(59);
  EXPECT_THAT(Journal(), ElementsAre("0:begin"));
  Frames(2);
  EXPECT_THAT(Journal(), ElementsAre("0:begin", "60:waited", "61:next frame"));
}

TEST_F(Sequences, ZeroWaitStillWaitsForTheNextFrame) {
  // Moves off frame 0, so the marks show that a wait of 0 is counted from the frame of the
  // request: begun on 1, it ends on 2.
  Frames(1);
  host.StartSequence(host.Waits(0.0F));
  Frames(2);
  EXPECT_THAT(Journal(), ElementsAre("1:begin", "2:waited", "3:next frame"));
}

// 30 frames run before the pause and 30 after it, which makes the 60 of one second. The 600 paused
// frames raise the frame number to 660 but add nothing to the wait.
TEST_F(Sequences, TimeScaleZeroHoldsWaitsAndDelayedCalls) {
  host.StartSequence(host.Waits(1.0F));
  host.CallLater("Ring", 1.0F);
  Frames(30);
  world.GetClock().SetTimeScale(0.0F);
  Frames(600);
  EXPECT_THAT(Journal(), ElementsAre("0:begin"));
  world.GetClock().SetTimeScale(1.0F);
  Frames(30);
  EXPECT_THAT(Journal(), ElementsAre("0:begin", "660:waited", "660:ring")) << "the wait resumes where it stood";
}

TEST_F(Sequences, HalfTimeScaleDoublesTheWait) {
  world.GetClock().SetTimeScale(0.5F);
  host.StartSequence(host.Waits(1.0F));
  // At half speed a frame brings 1/120 of a second, so 119 frames fall just short.
  Frames(119);
  EXPECT_EQ(Journal().size(), 1U);
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("0:begin", "120:waited"));
}

TEST_F(Sequences, ASequenceStartsAnotherWithoutWaitingForIt) {
  host.StartSequence(host.Outer());
  EXPECT_THAT(Journal(), ElementsAre("0:outer", "0:begin", "0:outer goes on"));
  Frames(31);
  EXPECT_THAT(Journal(),
              ElementsAre("0:outer", "0:begin", "0:outer goes on", "1:outer done", "30:waited", "31:next frame"));
  // Both sequences have finished, and a finished one leaves nothing parked.
  EXPECT_EQ(world.Sequences().ParkedCount(), 0U);
}

TEST_F(Sequences, ARunThatRestartsItselfForHoursKeepsOneFrameAlive) {
  // The count covers every sequence in the program, so the test compares with the value it began
  // with.
  const std::size_t before = Sequence::LiveFrames();
  host.StartSequence(host.Arrivals());
  runner.RunFor(3 * 3600.0);
  // Arrivals at 1 s, 20 s, 39 s, ...: 1 + 19 (k - 1) <= 10800 gives k = 569.
  EXPECT_EQ(host.arrivals, 569);
  EXPECT_EQ(Sequence::LiveFrames(), before + 1) << "each run ends when it hands over";
  EXPECT_LT(host.shallowest - host.deepest, 256U) << "every run steps at the same stack depth";
  // The last arrival is at 1 + 19 * 568 = 10793 seconds. Its run is still in the 18-second wait
  // when the time ends at 10800.
  EXPECT_EQ(world.Sequences().ParkedCount(), 1U);
}

TEST_F(Sequences, DelayedCallsRunByNameAndCancelByName) {
  host.CallLater("Ring", 0.5F);
  host.CallLater("Knock", 0.5F);
  host.CallLater("Ring", 1.0F);
  Frames(30);
  // Calls due on the same frame run in the order they were asked for.
  EXPECT_THAT(Journal(), ElementsAre("30:ring", "30:knock"));
  host.CancelCalls("Ring");
  // Runs on to frame 90, well past frame 60, where the cancelled call was due.
  Frames(60);
  EXPECT_THAT(Journal(), ElementsAre("30:ring", "30:knock")) << "the pending Ring was cancelled";
  EXPECT_EQ(world.Sequences().PendingCallCount(), 0U);
}

TEST_F(Sequences, CancellingAllCallsOfAComponentLeavesOtherComponentsCalls) {
  Host& other = world.CreateObject("Other").AddComponent<Host>();
  host.CallLater("Ring", 0.5F);
  host.CallLater("Knock", 1.0F);
  other.CallLater("Knock", 0.5F);
  // Waits until frame 15, past the cancelling at frame 10, to show that calls and sequences are
  // cancelled separately.
  host.StartSequence(host.Waits(0.25F));
  Frames(10);
  host.CancelAllCalls();
  // Ends at frame 90, later than the host's two calls would have run, at frames 30 and 60.
  Frames(80);
  EXPECT_THAT(Journal(), ElementsAre("0:begin", "15:waited", "16:next frame", "30:knock"))
      << "its sequences and the other's call go on";
  EXPECT_EQ(world.Sequences().PendingCallCount(), 0U);
}

// A wait, a delayed call and a delayed removal asked for together must end together, however the
// step rounds. Counting frames by simple addition of floats would put some of them one frame late.
TEST_F(Sequences, WaitsCallsAndRemovalsEndOnTheSameFrameAtAnyFixedStep) {
  struct Case {
    float step;
    float seconds;
    float timeScale;
    std::uint64_t frames; // from the request to the frame it ends on
  };
  const Case cases[] = {
      {0.02F, 1.0F, 1.0F, 50},                                 // 50 steps of 0.02 fall a hair short of 1 s
      {0.01F, 1.5F, 1.0F, 150},       {0.03F, 1.0F, 1.0F, 34}, // 33 steps are 0.99 s: the wait ends on the step past it
      {0.1F, 1.0F, 1.0F, 10},         {0.25F, 1.0F, 1.0F, 4},
      {1.0F / 30.0F, 2.0F, 1.0F, 60}, {0.02F, 1.0F, 0.5F, 100}, // game time, not real time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s at a step of " << c.step << " and time scale "
                                      << c.timeScale);
    World w;
    const FixedStepRunner run(w, c.step);
    Host& at = w.CreateObject("Host").AddComponent<Host>();
    // A handle, not a reference, because the test has to ask after the object once it has been
    // removed.
    Handle<SceneObject> effect = w.CreateObject("Effect");
    run.RunFrames(7); // requests made mid-run count from when they were made
    w.GetClock().SetTimeScale(c.timeScale);
    // The journal still holds the marks of the case before.
    Journal().clear();
    at.StartSequence(at.Waits(c.seconds));
    at.CallLater("Ring", c.seconds);
    w.RemoveAfter(*effect, c.seconds);

    // Stops one frame before the end, where nothing may have ended. The single step after it must
    // end all three, so both an early and a late finish fail.
    run.RunFrames(c.frames - 1);
    EXPECT_THAT(Journal(), ElementsAre("7:begin"));
    EXPECT_TRUE(effect);
    run.Step();
    const std::string end = std::to_string(7 + c.frames);
    // The sequence's third mark belongs to the frame after this one, so it is not in the list yet.
    EXPECT_THAT(Journal(), ElementsAre("7:begin", end + ":waited", end + ":ring"));
    EXPECT_FALSE(effect);
  }
}

// Whether the component is active counts at the moment the call is due. Being off for a while
// before that does no harm.
TEST_F(Sequences, ADelayedCallDueWhileItsComponentIsOffIsDroppedWhileSequencesRunOn) {
  // Switches one thing off or back on, given the host's parent and the host.
  using Switch = void (*)(SceneObject&, Host&, bool);
  // Lambdas without captures turn into plain function pointers, which lets the table hold them.
  const Switch objectOff = [](SceneObject&, Host& at, bool on) { at.Object().SetActive(on); };
  const Switch parentOff = [](SceneObject& parent, Host&, bool on) { parent.SetActive(on); };
  const Switch disabled = [](SceneObject&, Host& at, bool on) { at.SetEnabled(on); };
  const struct {
    const char* what;
    Switch switchOff;
    double backOnAt; // seconds; the call is due at 1 s
    bool rings;
  } cases[] = {
      {"its object, back on before the call", objectOff, 0.5, true},
      {"its object, back on after the call", objectOff, 1.5, false},
      {"its parent, back on before the call", parentOff, 0.5, true},
      {"its parent, back on after the call", parentOff, 1.5, false},
      {"the component, back on before the call", disabled, 0.5, true},
      {"the component, back on after the call", disabled, 1.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    const FixedStepRunner run(w);
    SceneObject& parent = w.CreateObject("Parent");
    Host& at = w.CreateObject("Host", &parent).AddComponent<Host>();
    Journal().clear();
    // The call is due at frame 60 and the wait ends at frame 45. The switch goes off at frame 15
    // and back on at frame 30 or 90, so the call falls after or inside the gap.
    at.CallLater("Ring", 1.0F);
    at.StartSequence(at.Waits(0.75F));
    run.RunFor(0.25);
    c.switchOff(parent, at, false);
    run.RunFor(c.backOnAt - 0.25);
    c.switchOff(parent, at, true);
    run.RunFor(2.0);
    if (c.rings)
      EXPECT_THAT(Journal(), ElementsAre("0:begin", "45:waited", "46:next frame", "60:ring"));
    else
      EXPECT_THAT(Journal(), ElementsAre("0:begin", "45:waited", "46:next frame"))
          << "the sequence ran on while its host was off; the call was dropped, not kept for later";
    EXPECT_EQ(w.Sequences().PendingCallCount(), 0U);
  }
}

TEST_F(Sequences, UnknownMethodNameIsLoggedAndNothingIsScheduled) {
  // The name is checked when the call is asked for, so the message is there before a frame has
  // run.
  host.CallLater("Rnig", 0.5F);
  EXPECT_TRUE(log.Contains("Host has no method 'Rnig()'"));
  EXPECT_EQ(world.Sequences().PendingCallCount(), 0U);
}

TEST_F(Sequences, StopSequencesEndsEveryParkedSequenceOfTheHost) {
  host.StartSequence(host.Waits(1.0F));
  host.StartSequence(host.Waits(2.0F));
  host.StopSequences();
  // Long enough for both waits, of 60 and 120 frames, to have ended had they still been parked.
  Frames(180);
  EXPECT_THAT(Journal(), ElementsAre("0:begin", "0:begin"));
  EXPECT_EQ(world.Sequences().ParkedCount(), 0U);
}

// The method registry: one name reaches every component of an object that has it.
class Bell : public Component {
public:
  static void Describe(TypeBuilder<Bell>& type) {
    type.Method<&Bell::Ring>("Ring");
    type.Method<&Bell::Volume>("Volume");
  }
  void Ring() { ++rings; }
  void Volume(float value) { volume = value; }
  int rings = 0;
  float volume = 0.0F;
};

// `CallMethod` returns how many components took the call, and 0 is a normal answer. A method
// counts only when both its name and its argument fit.
TEST_F(Sequences, CallingAMethodByNameReachesEveryComponentThatHasIt) {
  SceneObject& object = host.Object();
  Bell& bell = object.AddComponent<Bell>();
  object.AddComponent<Probe>(); // has neither method
  Journal().clear();

  EXPECT_EQ(object.CallMethod("Ring"), 2);
  EXPECT_EQ(bell.rings, 1);
  EXPECT_THAT(Journal(), ElementsAre("0:ring"));

  EXPECT_EQ(object.CallMethod("Volume", 0.25F), 1);
  // 0.25 has an exact float form, so the plain comparison holds.
  EXPECT_EQ(bell.volume, 0.25F);
  EXPECT_EQ(object.CallMethod("Volume"), 0) << "a float method is not called without its value";
  EXPECT_EQ(object.CallMethod("Missing"), 0);
}

} // namespace
} // namespace engine::testing
