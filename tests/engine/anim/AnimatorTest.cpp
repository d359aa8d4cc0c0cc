/*
 * Checks that an Animator chooses its state by looking the watched integer parameter up in
 * StateValues, and that StateTime counts game time since that state was entered. States and
 * StateValues are parallel lists, joined by position. SetInteger changes the state at once, so the
 * tests run frames only where time matters. Lists that do not fit together are reported when the
 * object is built, and the machine must still answer calls after that.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/anim/Animator.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

class AnimatorTest : public EngineTest {
protected:
  // The assistant's kind of machine: the values are not in the order of the states,
  // so a state picked by its place in the list instead of its value is caught.
  Animator& MakeAnimator(const char* name = "Assistant") {
    World::BuildScope scope(world);
    Animator& animator = world.CreateObject(name).AddComponent<Animator>();
    animator.States = {"Idle", "Walk", "Pack", "Carry", "Turn"};
    // The entry state is the first listed, Idle, and not the one with value 0, which is Walk. No
    // state has the value 4, although it would be a valid place in the list.
    animator.StateValues = {1, 0, 2, 3, 5};
    return animator;
  }
};

// Setting a value beforehand moves the machine off its entry state, which tells keeping the
// current state from falling back to the first.
struct EqualsCase {
  std::optional<std::int32_t> before; // a value set first, if any
  std::int32_t value;
  const char* state;
};

TEST_F(AnimatorTest, EqualsPicksTheStateOfItsValueAndAValueNoStateHasKeepsTheCurrentOne) {
  // Take {3, 4, "Carry"}: 3 is found at place 3 and picks Carry, then 4 is found nowhere and Carry
  // stays. Used as a place in the list, 4 would have picked Turn.
  const std::vector<EqualsCase> cases = {
      {std::nullopt, 1, "Idle"}, {std::nullopt, 0, "Walk"}, {std::nullopt, 2, "Pack"}, {std::nullopt, 3, "Carry"},
      {std::nullopt, 5, "Turn"}, {3, 4, "Carry"},           {5, -1, "Turn"},           {2, 6, "Pack"},
      {std::nullopt, 4, "Idle"},
  };
  for (const EqualsCase& row : cases) {
    Animator& animator = MakeAnimator();
    if (row.before) animator.SetInteger("Equals", *row.before);
    animator.SetInteger("Equals", row.value);
    EXPECT_EQ(animator.CurrentState(), row.state)
        << "Equals " << (row.before ? std::to_string(*row.before) + " then " : "") << row.value;
    // The parameter keeps the number it was given even when no state has it.
    EXPECT_EQ(animator.GetInteger("Equals"), row.value);
  }
}

TEST_F(AnimatorTest, StartsInTheFirstStateAndOnlyItsOwnParameterMovesIt) {
  Animator& animator = MakeAnimator();
  EXPECT_EQ(animator.CurrentState(), "Idle");
  // Although 0 is Walk's value, a parameter that was never set does not choose a state, so Idle
  // stands.
  EXPECT_EQ(animator.GetInteger("Equals"), 0) << "an unset parameter reads 0";

  animator.SetInteger("Speed", 3);
  EXPECT_EQ(animator.CurrentState(), "Idle");
  EXPECT_EQ(animator.GetInteger("Speed"), 3);

  animator.Parameter = "Speed";
  animator.SetInteger("Speed", 2);
  // The same parameter moved nothing before; now that Parameter names it, the value 2 picks Pack.
  EXPECT_EQ(animator.CurrentState(), "Pack");
}

TEST_F(AnimatorTest, StateTimeCountsGameTimeFromTheFrameAfterTheStateWasEntered) {
  Animator& animator = MakeAnimator();
  Frames(30);
  EXPECT_NEAR(animator.StateTime(), 0.5F, 1e-4F) << "the entry state counts from the animator's creation";

  animator.SetInteger("Equals", 3);
  EXPECT_FLOAT_EQ(animator.StateTime(), 0.0F) << "a new state starts at 0";
  Frames(6);
  EXPECT_NEAR(animator.StateTime(), 0.1F, 1e-4F);

  animator.SetInteger("Equals", 3);
  animator.SetInteger("Equals", 9);
  Frames(6);
  // Neither call enters a state, so the 6 frames before and the 6 after add up to 12/60 = 0.2 s.
  EXPECT_NEAR(animator.StateTime(), 0.2F, 1e-4F) << "the current state's value, or one no state has, restarts nothing";

  world.GetClock().SetTimeScale(0.0F);
  Frames(60);
  EXPECT_NEAR(animator.StateTime(), 0.2F, 1e-4F) << "a paused game holds it";
  world.GetClock().SetTimeScale(0.5F);
  Frames(12);
  // At half speed 12 frames add 0.1 s to the 0.2 s held through the pause.
  EXPECT_NEAR(animator.StateTime(), 0.3F, 1e-4F);
}

// Set from a frame step that runs before the animator's own (as a press does), the
// state has still lived no time at the end of that frame.
class SetsEqualsInItsFrame : public Component {
public:
  void OnFrame() override {
    // Sets the value in one frame only, from inside the frame step and not between frames as the
    // other tests do.
    if (target != nullptr && Time().Frame() == atFrame) target->SetInteger("Equals", 3);
  }
  Animator* target = nullptr;
  std::uint64_t atFrame = 0;
};

TEST_F(AnimatorTest, StateTimeDoesNotCountTheFrameTheValueWasSetInWhateverTheOrderOfSteps) {
  auto& setter = world.CreateObject("Setter").AddComponent<SetsEqualsInItsFrame>();
  Animator& animator = MakeAnimator();
  setter.target = &animator;
  setter.atFrame = 5;
  Frames(5);
  EXPECT_EQ(animator.CurrentState(), "Carry");
  // The value was set during the fifth frame, and that frame adds nothing, even if the animator's
  // own step came after the setter's.
  EXPECT_FLOAT_EQ(animator.StateTime(), 0.0F);
  Frames(1);
  // If the entering frame had counted, this would read 2/60 s.
  EXPECT_NEAR(animator.StateTime(), 1.0F / 60.0F, 1e-5F);
}

// One row: two lists that do not fit, the text the log must hold, and the value to set with the
// state expected after it.
struct BadDataCase {
  std::vector<std::string> states;
  std::vector<std::int32_t> values;
  const char* logged;
  std::int32_t set;
  const char* state; // after setting `set`
};

TEST_F(AnimatorTest, ImpossibleStatesAreLoggedWithTheObjectAtCreationAndMadeSafe) {
  // With three states and two values, Angry has no value, so 2 finds nothing and the entry state
  // Walk stays. With two states and three values, the spare value 2 must not lead past the end of
  // States. Where two states share the value 1, the first of them, Wait, is picked.
  const std::vector<BadDataCase> cases = {
      {{"Walk", "Wait", "Angry"}, {0, 1}, "has 3 States but 2 StateValues", 2, "Walk"},
      {{"Walk", "Wait"}, {0, 1, 2}, "has 2 States but 3 StateValues", 2, "Walk"},
      {{"Walk", "Wait", "Angry"}, {0, 1, 1}, "states 'Wait' and 'Angry' both have the value 1", 1, "Wait"},
  };
  for (const BadDataCase& row : cases) {
    log.Clear();
    Animator* animator = nullptr;
    {
      // The lists are checked when this scope closes, after both are filled in, so the block must
      // end before the log is read.
      World::BuildScope scope(world);
      animator = &world.CreateObject("Customer_3").AddComponent<Animator>();
      animator->States = row.states;
      animator->StateValues = row.values;
    }
    ASSERT_EQ(log.Lines().size(), 1U) << row.logged;
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_THAT(log.Lines()[0].text, HasSubstr("'Customer_3'"));
    EXPECT_THAT(log.Lines()[0].text, HasSubstr(row.logged));

    animator->SetInteger("Equals", row.set);
    EXPECT_EQ(animator->CurrentState(), row.state) << row.logged;
  }
}

TEST_F(AnimatorTest, AnAnimatorWithoutStatesHasNoStateAndKeepsItsValues) {
  Animator& animator = world.CreateObject("Prop").AddComponent<Animator>();
  animator.SetInteger("Equals", 4);
  EXPECT_EQ(animator.CurrentState(), "");
  EXPECT_EQ(animator.GetInteger("Equals"), 4);
  // Two empty lists match in length, so an animator without states is a legal setup and not an
  // error.
  EXPECT_TRUE(log.Lines().empty());
}

} // namespace
} // namespace engine::testing
