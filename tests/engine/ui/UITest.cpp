/*
 * Checks the widget components by putting them on objects in the fixture's world and comparing
 * what they hold, call and log. The button tests build a till and some buttons, click, and then
 * look at two records: the journal, where the Till components leave what was called, and the log,
 * where a click that fails leaves its message. An ignored click leaves both empty. The rect tests
 * need no clicks or frames: they fill in the fields and ask for the screen rect, which depends on
 * the object's own fields and on its parent's rect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <gmock/gmock.h>

#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "tests/engine/audio/AvFixture.h"

namespace engine::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using UI = AvTest;

// ---- Text and image -------------------------------------------------------------

TEST_F(UI, TextReadsBackWhatWasSet) {
  auto& text = world.CreateObject("Score").AddComponent<UIText>();
  text.SetText("Cash: 120");
  EXPECT_EQ(text.GetText(), "Cash: 120");
  EXPECT_EQ(text.Text, "Cash: 120") << "the scene field and the setter are one value";
}

TEST_F(UI, FillAmountIsClampedToZeroOne) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float given;
    float expected;
  };
  const Case cases[] = {{0.0F, 0.0F}, {0.35F, 0.35F}, {1.0F, 1.0F}, {-0.2F, 0.0F},
                        {1.7F, 1.0F}, {kNaN, 0.0F},   {kInf, 1.0F}, {-kInf, 0.0F}};
  auto& image = world.CreateObject("Patience").AddComponent<UIImage>();
  for (const Case& c : cases) {
    image.SetFillAmount(c.given);
    EXPECT_EQ(image.FillAmount, c.expected) << "given " << c.given;
  }
  // The 1 matches the single component on this object that has the method. 0.5 is exact in binary,
  // so the plain comparison below is enough.
  EXPECT_EQ(world.Find("Patience")->CallMethod("SetFillAmount", 0.5F), 1) << "callable by name, as tweens do";
  EXPECT_EQ(image.FillAmount, 0.5F);
  // Clamping is silent: the out-of-range inputs above must not leave a log line.
  EXPECT_THAT(log.Lines(), IsEmpty());
}

// ---- Buttons --------------------------------------------------------------------

// A till with two components that open and one that cannot, and a panel for buttons.
class Buttons : public UI {
protected:
  // The text sits between the two tills, so a click has to carry on past a component without the
  // method to reach the second Till. The members till and panel are declared further down but are
  // already initialised when this body runs.
  Buttons() {
    till.AddComponent<Till>();
    till.AddComponent<UIText>();
    till.AddComponent<Till>();
  }
  // Made in a build scope, as a scene file does, so that the creation step sees the fields.
  UIButton& MakeButton(const char* name, SceneObject* parent, Handle<SceneObject> target, const char* method,
                       bool withTill = false) {
    // The scope lasts until the function returns, after Target and Method are set. Without it, the
    // check that logs an unknown method at creation would run before the button had its values.
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject(name, parent);
    if (withTill) object.AddComponent<Till>();
    auto& button = object.AddComponent<UIButton>();
    button.Target = target;
    button.Method = method;
    return button;
  }

  SceneObject& till = world.CreateObject("Till");
  SceneObject& panel = world.CreateObject("Panel");
};

TEST_F(Buttons, AClickCallsTheMethodOnEveryComponentOfTheTargetThatHasIt) {
  UIButton& button = MakeButton("OpenButton", &panel, till, "Open");
  button.Click();
  EXPECT_THAT(Journal(), ElementsAre("Till:open", "Till:open"));
  EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(Buttons, AButtonWithoutTargetCallsItsOwnObject) {
  // A null target stands for the button's own object. The last argument gives that object a Till,
  // so the journal entry starts with Drawer and not with Till.
  SceneObject& drawer = MakeButton("Drawer", nullptr, nullptr, "Open", true).Object();
  EXPECT_EQ(drawer.CallMethod("Click"), 1) << "Click is callable by name";
  EXPECT_THAT(Journal(), ElementsAre("Drawer:open"));
  EXPECT_THAT(log.Lines(), IsEmpty());
}

// One way to make a button ignore a click. The action also gets the panel, because a button can be
// switched off through its parent.
struct IgnoredCase {
  const char* name;
  std::function<void(SceneObject& panel, UIButton& button)> act;
};
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of IgnoredCase. It makes a failure show the case's name.
void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }

class ButtonsIgnore : public Buttons, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(ButtonsIgnore, AClickDoesNothing) {
  UIButton& button = MakeButton("OpenButton", &panel, till, "Open");
  GetParam().act(panel, button);
  // Target and method are valid, so a click that got through would write two journal entries. The
  // empty log separates an ignored click from a failed one.
  button.Click();
  EXPECT_THAT(Journal(), IsEmpty());
  EXPECT_THAT(log.Lines(), IsEmpty());
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonsIgnore,
    ::testing::Values(IgnoredCase{"NotInteractable", [](SceneObject&, UIButton& b) { b.Interactable = false; }},
                      IgnoredCase{"ObjectSwitchedOff", [](SceneObject&, UIButton& b) { b.Object().SetActive(false); }},
                      IgnoredCase{"ParentSwitchedOff", [](SceneObject& p, UIButton&) { p.SetActive(false); }},
                      IgnoredCase{"ButtonDisabled", [](SceneObject&, UIButton& b) { b.SetEnabled(false); }}),
    [](const ::testing::TestParamInfo<IgnoredCase>& param) { return std::string(param.param.name); });

TEST_F(Buttons, AMethodNoComponentHasIsLoggedAtCreationAndAtEachClick) {
  struct Case {
    const char* method;
    const char* why;
  };
  // A click passes no argument, so a method that needs a float counts as missing and gets the same
  // message as a misspelt name.
  const Case cases[] = {{"Opne", "a typo"}, {"Charge", "a method that takes a float"}};
  for (const Case& c : cases) {
    log.Clear();
    UIButton& button = MakeButton("PayButton", nullptr, till, c.method);
    const std::string line =
        std::string("ui: button 'PayButton': no component of 'Till' has a method '") + c.method + "()'";
    // This line is there before any click: it was logged when the build scope in MakeButton
    // closed. The click below then adds the same line a second time.
    EXPECT_THAT(log.Texts(), ElementsAre(line)) << c.why;
    button.Click();
    EXPECT_THAT(log.Texts(), ElementsAre(line, line)) << c.why;
  }
  EXPECT_THAT(Journal(), IsEmpty());
}

TEST_F(Buttons, AClickThatCannotReachItsMethodIsLoggedAndCallsNothing) {
  struct Case {
    const char* name;
    const char* method;
    bool targetsItself;
    bool removeTarget;
    const char* error;
  };
  // With a null target the button is its own target, so in the loop case Click would call itself
  // without end if it were not refused. The gone case shows that a removed target is not treated
  // like a null one: the click reports it and does not fall back to the button's own object.
  const Case cases[] = {
      {"loop", "Click", true, false, "ui: button 'Self': 'Click()' clicks the same button again"},
      {"gone", "Open", false, true, "ui: button 'Self': its target was removed"},
      {"unset", "", false, false, "ui: button 'Self' has no Method to call"},
  };
  for (const Case& c : cases) {
    SceneObject& target = world.CreateObject("Doomed");
    target.AddComponent<Till>();
    UIButton& button = MakeButton("Self", nullptr, c.targetsItself ? Handle<SceneObject>() : Handle(target), c.method);
    if (c.removeTarget) {
      world.Remove(target);
      Frames(1);
    }
    // Creation can log too, as the test above shows, so the log is emptied here to leave just the
    // click's message.
    log.Clear();

    button.Click();

    EXPECT_THAT(Journal(), IsEmpty()) << c.name;
    EXPECT_THAT(log.Texts(), ElementsAre(HasSubstr(c.error))) << c.name;
    world.Remove(button.Object());
    // In the gone case the target was already removed before the click, so the reference must not
    // be used again.
    if (!c.removeTarget) world.Remove(target);
    Frames(1);
  }
}

// ---- Rects ----------------------------------------------------------------------

// The reference canvas, where a reference pixel is a screen pixel; other screens
// scale the layout (tests/engine/render/CanvasTest.cpp).
constexpr float kCanvasWidth = 720.0F;
constexpr float kCanvasHeight = 1280.0F;

::testing::Matcher<UIRect::Rect> RectIs(float x, float y, float width, float height) {
  using ::testing::Field;
  using ::testing::FloatEq;
  return AllOf(Field("x", &UIRect::Rect::x, FloatEq(x)), Field("y", &UIRect::Rect::y, FloatEq(y)),
               Field("width", &UIRect::Rect::width, FloatEq(width)),
               Field("height", &UIRect::Rect::height, FloatEq(height)));
}

TEST_F(UI, ARectSitsAtItsAnchorOffsetAndPivotInTheCanvas) {
  struct Case {
    const char* name;
    glm::vec3 anchor, offset, size, pivot;
    float x, y, width, height;
  };
  // Each axis is anchor * canvas + offset - pivot * size, with y counted up from the lower edge.
  // For the upper-right case x is 720 - 20 - 300 = 400 and y is 1280 - 40 - 60 = 1180. A negative
  // size becomes 0 before the pivot is applied: the last case gives x = 360, where a width of -50
  // would give 385.
  const Case cases[] = {
      {"centred by default", {0.5F, 0.5F, 0}, {0, 0, 0}, {100, 100, 0}, {0.5F, 0.5F, 0}, 310, 590, 100, 100},
      {"lower-left corner", {0, 0, 0}, {0, 0, 0}, {200, 80, 0}, {0, 0, 0}, 0, 0, 200, 80},
      {"upper-right, inset", {1, 1, 0}, {-20, -40, 0}, {300, 60, 0}, {1, 1, 0}, 400, 1180, 300, 60},
      {"negative size is empty", {0.5F, 0, 0}, {0, 10, 0}, {-50, -1, 0}, {0.5F, 0, 0}, 360, 10, 0, 0},
  };
  for (const Case& c : cases) {
    auto& rect = world.CreateObject(c.name).AddComponent<UIRect>();
    rect.Anchor = c.anchor;
    rect.Offset = c.offset;
    rect.Size = c.size;
    rect.Pivot = c.pivot;
    EXPECT_THAT(rect.ScreenRect(kCanvasWidth, kCanvasHeight), RectIs(c.x, c.y, c.width, c.height)) << c.name;
  }
}

TEST_F(UI, ANestedRectIsPlacedInItsParentsRectAndAParentWithoutOneIsTheCanvas) {
  // A bottom bar, 800 x 400 pixels, centred 100 pixels above the canvas's lower edge.
  SceneObject& bar = world.CreateObject("Bar");
  auto& barRect = bar.AddComponent<UIRect>();
  barRect.Anchor = {0.5F, 0, 0};
  barRect.Pivot = {0.5F, 0, 0};
  barRect.Offset = {0, 100, 0};
  barRect.Size = {800, 400, 0};
  // A badge in the bar's upper-right corner, 10 pixels in from both edges.
  SceneObject& badge = world.CreateObject("Badge", &bar);
  auto& badgeRect = badge.AddComponent<UIRect>();
  badgeRect.Anchor = {1, 1, 0};
  badgeRect.Pivot = {1, 1, 0};
  badgeRect.Offset = {-10, -10, 0};
  badgeRect.Size = {200, 50, 0};
  // A label centred in the badge.
  auto& labelRect = world.CreateObject("Label", &badge).AddComponent<UIRect>();
  // Anchor and Pivot keep their defaults, which centre the rect in its parent.
  labelRect.Size = {100, 20, 0};
  // A grouping object without a rect: its child is placed on the whole canvas.
  SceneObject& group = world.CreateObject("Group", &badge);
  auto& looseRect = world.CreateObject("Loose", &group).AddComponent<UIRect>();

  // The bar is wider than the canvas and is not clipped: x is 360 - 400 = -40. Its upper-right
  // corner is (760, 500), so the badge starts at 760 - 10 - 200 = 550 and 500 - 10 - 50 = 440. The
  // badge's centre is (650, 465), which puts the label at (600, 455).
  EXPECT_THAT(barRect.ScreenRect(kCanvasWidth, kCanvasHeight), RectIs(-40, 100, 800, 400));
  EXPECT_THAT(badgeRect.ScreenRect(kCanvasWidth, kCanvasHeight), RectIs(550, 440, 200, 50));
  EXPECT_THAT(labelRect.ScreenRect(kCanvasWidth, kCanvasHeight), RectIs(600, 455, 100, 20));
  EXPECT_THAT(looseRect.ScreenRect(kCanvasWidth, kCanvasHeight), RectIs(310, 590, 100, 100));

  // The label sits two levels below the bar and must still drop by the same 100 pixels, from 455
  // to 355, so a rect may not keep a position worked out earlier.
  barRect.Offset = {0, 0, 0};
  EXPECT_THAT(labelRect.ScreenRect(kCanvasWidth, kCanvasHeight), RectIs(600, 355, 100, 20))
      << "a parent that moves takes its children along";
}

} // namespace
} // namespace engine::testing
