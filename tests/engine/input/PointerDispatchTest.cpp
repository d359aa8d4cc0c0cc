#include <initializer_list>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/EngineStages.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

// Writes "name:began", "name:left", "name:released" and, when asked, "name:frame N".
class PressLog : public Component {
public:
  void OnPressBegan() override { Note("began"); }
  void OnPointerLeft() override { Note("left"); }
  void OnPressReleased() override { Note("released"); }
  void OnFrame() override {
    if (noteFrames) Note("frame " + std::to_string(Time().Frame()));
  }
  bool noteFrames = false;

private:
  void Note(const std::string& what) const {
    const std::string at =
        noteFrames && what.find("frame") == std::string::npos ? " " + std::to_string(Time().Frame()) : std::string();
    Heard().push_back(Object().Name() + ":" + what + at);
  }
};

// Removes its own object when a press begins on it.
class GoesWhenPressed : public Component {
public:
  void OnPressBegan() override { GetWorld().Remove(Object()); }
};

class Clicked : public Component {
public:
  static void Describe(TypeBuilder<Clicked>& type) { type.Method<&Clicked::Pressed>("Pressed"); }
  void Pressed() { Heard().push_back(Object().Name() + ":clicked"); }
};

class PointerDispatchTest : public ::testing::Test {
protected:
  static constexpr float kStep = 1.0F / 60.0F;

  PointerDispatchTest() {
    Heard().clear();
    screen::ResetSize();
    stages.AddTo(world);
    // Looking along +z from z = -10: the nearer an object, the lower its z.
    SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(std::string(Camera::kMainTag));
    eye.SetLocalPosition({0.0F, 0.0F, -10.0F});
    eye.AddComponent<Camera>();
  }
  ~PointerDispatchTest() override { screen::ResetSize(); }

  SceneObject& Box(const char* name, const glm::vec3& position, float size = 1.0F) {
    SceneObject& object = world.CreateObject(name);
    object.SetLocalPosition(position);
    object.AddComponent<BoxCollider>().Size = glm::vec3(size);
    object.AddComponent<PressLog>();
    return object;
  }

  // A button centred on a screen point, 120 x 80 pixels, under a canvas root
  // without a rect (the whole screen) or under another button.
  UIButton& Button(const char* name, const glm::vec2& centre, SceneObject* parent = nullptr) {
    if (parent == nullptr) parent = &Canvas();
    // Laid out from the lower-left corner of the parent's area, y up.
    glm::vec2 area{0.0F};
    if (const UIRect* parentRect = parent->GetComponent<UIRect>()) {
      const UIRect::Rect placed = parentRect->ScreenRect(screen::Size().x, screen::Size().y);
      area = {placed.x, placed.y};
    }
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject(name, parent);
    UIRect& rect = object.AddComponent<UIRect>();
    rect.Anchor = {0.0F, 0.0F, 0.0F};
    rect.Offset = {centre.x - area.x, static_cast<float>(screen::Height()) - centre.y - area.y, 0.0F};
    rect.Size = {120.0F, 80.0F, 0.0F};
    object.AddComponent<Clicked>();
    UIButton& button = object.AddComponent<UIButton>();
    button.Method = "Pressed";
    return button;
  }

  SceneObject& Canvas() {
    if (SceneObject* canvas = world.Find("Canvas")) return *canvas;
    return world.CreateObject("Canvas");
  }

  glm::vec2 ScreenOf(const glm::vec3& point) const {
    const ScreenPoint at = Camera::Main(world)->WorldToScreen(point);
    EXPECT_TRUE(at.inFront);
    return at.position;
  }
  glm::vec2 ScreenOf(const SceneObject& object) const { return ScreenOf(object.Position()); }

  void Play(ScriptedInput script) {
    while (!script.Done()) {
      script.FeedNextFrame(stages.input.State());
      world.Frame(kStep);
    }
  }
  // One frame with these events queued before it.
  void Frame(std::initializer_list<InputEvent> events = {}) {
    for (const InputEvent& event : events) stages.input.State().Queue(event);
    world.Frame(kStep);
  }

  CaptureSink log;
  // Before the world: the scene's colliders leave the physics stage as it goes.
  EngineStages stages;
  World world;
};

TEST_F(PointerDispatchTest, ThePressGoesToTheNearestColliderNotTheOneBehindIt) {
  SceneObject& front = Box("Front", {0.0F, 0.0F, 0.0F});
  Box("Back", {0.0F, 0.0F, 4.0F}, 3.0F);

  Play(ScriptedInput().Tap(ScreenOf(front)));
  EXPECT_THAT(Heard(), ElementsAre("Front:began", "Front:released", "Front:left"));

  // Beside the front box, only the one behind is under the pointer.
  Heard().clear();
  Play(ScriptedInput().Tap(ScreenOf({1.2F, 0.0F, 4.0F}), ScriptedInput::Device::Mouse));
  EXPECT_THAT(Heard(), ElementsAre("Back:began", "Back:released", "Back:left"));
}

TEST_F(PointerDispatchTest, ADisabledColliderIsNeverPressedAndOnlyActiveComponentsHear) {
  SceneObject& front = Box("Front", {0.0F, 0.0F, 0.0F});
  SceneObject& back = Box("Back", {0.0F, 0.0F, 4.0F}, 3.0F);
  front.GetComponent<BoxCollider>()->SetEnabled(false);
  back.AddComponent<PressLog>().SetEnabled(false);

  Play(ScriptedInput().Tap(ScreenOf(front)));
  EXPECT_THAT(Heard(), ElementsAre("Back:began", "Back:released", "Back:left"))
      << "once each: the switched-off log hears nothing";

  back.GetComponent<BoxCollider>()->SetEnabled(false);
  Heard().clear();
  Play(ScriptedInput().Tap(ScreenOf(front)));
  EXPECT_THAT(Heard(), IsEmpty());

  front.GetComponent<BoxCollider>()->SetEnabled(true);
  Play(ScriptedInput().Tap(ScreenOf(front)));
  EXPECT_THAT(Heard(), ElementsAre("Front:began", "Front:released", "Front:left"));
}

TEST_F(PointerDispatchTest, DraggingOffGivesBeganLeftReleasedOnTheFirstObjectAndNothingOnTheSecond) {
  SceneObject& first = Box("First", {-1.5F, 0.0F, 0.0F});
  SceneObject& second = Box("Second", {1.5F, 0.0F, 0.0F});

  // The drag crosses empty floor and ends on the second box; one leave only.
  Play(ScriptedInput().Drag(ScreenOf(first), ScreenOf(second), 12));
  EXPECT_THAT(Heard(), ElementsAre("First:began", "First:left", "First:released"));

  // A finger lifted away from the box, with no move before the lift, has left it too.
  Heard().clear();
  Frame({InputEvent::PointerDown(ScreenOf(first))});
  Frame({InputEvent::PointerUp(ScreenOf(second))});
  EXPECT_THAT(Heard(), ElementsAre("First:began", "First:left", "First:released"));
}

TEST_F(PointerDispatchTest, ThePointerLeavesAgainAfterEachReturnAndStaysPressedWhileOver) {
  SceneObject& box = Box("Box", {0.0F, 0.0F, 0.0F});
  const glm::vec2 on = ScreenOf(box);
  const glm::vec2 nearby = on + glm::vec2(10.0F, 5.0F); // still on the box
  const glm::vec2 off = ScreenOf({3.0F, 0.0F, 0.0F});

  Frame({InputEvent::PointerDown(on)});
  Frame({InputEvent::PointerMove(nearby)});
  Frame({InputEvent::PointerMove(off)});
  Frame();
  Frame({InputEvent::PointerMove(on)});
  Frame();
  EXPECT_EQ(stages.dispatch.PressedObject(), Handle<SceneObject>(box));
  Frame({InputEvent::PointerMove(off)});
  Frame({InputEvent::PointerUp(on)});
  // Released back over the box: the lifted finger leaves it too.
  EXPECT_THAT(Heard(), ElementsAre("Box:began", "Box:left", "Box:left", "Box:released", "Box:left"));
  EXPECT_TRUE(stages.dispatch.PressedObject().IsNone());
}

TEST_F(PointerDispatchTest, PressesArriveBeforeTheFrameStepsOfTheirFrame) {
  SceneObject& box = Box("Box", {0.0F, 0.0F, 0.0F});
  box.GetComponent<PressLog>()->noteFrames = true;
  Frame();
  Frame({InputEvent::PointerDown(ScreenOf(box))});
  Frame({InputEvent::PointerUp(ScreenOf(box))});
  EXPECT_THAT(Heard(),
              ElementsAre("Box:frame 1", "Box:began 2", "Box:frame 2", "Box:released 3", "Box:left 3", "Box:frame 3"));
}

TEST_F(PointerDispatchTest, WithoutAMainCameraTheFloorTakesNoPressesAndButtonsStillDo) {
  SceneObject& box = Box("Box", {0.0F, 0.0F, 0.0F});
  const glm::vec2 onBox = ScreenOf(box);
  Button("Pause", {360.0F, 100.0F});
  world.Find("Eye")->SetTag("Untagged");

  Play(ScriptedInput().Tap(onBox).Wait(30).Tap({360.0F, 100.0F}));
  EXPECT_THAT(Heard(), ElementsAre("Pause:clicked"));
}

TEST_F(PointerDispatchTest, APressOnAButtonClicksItAndTheFloorBeneathHearsNothing) {
  SceneObject& box = Box("Box", {0.0F, 0.0F, 0.0F});
  Button("Pause", ScreenOf(box));

  Play(ScriptedInput().Tap(ScreenOf(box)));
  EXPECT_THAT(Heard(), ElementsAre("Pause:clicked"));
  EXPECT_TRUE(stages.dispatch.PressedButton().IsNone());

  // Beside the button the box still takes presses.
  Heard().clear();
  Play(ScriptedInput().Tap(ScreenOf({0.45F, 0.45F, 0.0F})));
  EXPECT_THAT(Heard(), ElementsAre("Box:began", "Box:released", "Box:left"));
}

// A touch the system takes away (a gesture, a call) ends the press with no
// release: a target under the finger hears it leave and is not tapped, a button
// is not clicked; the next touch presses as usual.
TEST_F(PointerDispatchTest, ACancelledTouchEndsThePressWithALeaveAndNoReleaseOrClick) {
  SceneObject& box = Box("Box", {0.0F, 2.0F, 0.0F});
  UIButton& button = Button("Retry", {360.0F, 900.0F});
  const glm::vec2 centre = button.Object().GetComponent<UIRect>()->ScreenCentre();
  struct Case {
    const char* what;
    glm::vec2 at;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"on a target", ScreenOf(box), {"Box:began", "Box:left"}},
      {"on a button", centre, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Heard().clear();
    Frame({InputEvent::TouchDown(0, test.at)});
    Frame({InputEvent::TouchMove(0, test.at + glm::vec2(2.0F, 0.0F))});
    Frame({InputEvent::TouchCancel(0, test.at + glm::vec2(2.0F, 0.0F))});
    Frame();
    EXPECT_EQ(Heard(), test.heard);
    EXPECT_TRUE(stages.dispatch.PressedButton().IsNone());
  }
  Heard().clear();
  Play(ScriptedInput().Tap(ScreenOf(box)));
  EXPECT_THAT(Heard(), ElementsAre("Box:began", "Box:released", "Box:left"));
}

TEST_F(PointerDispatchTest, AButtonClicksOnlyWhenReleasedOverItself) {
  SceneObject& box = Box("Box", {0.0F, 2.0F, 0.0F});
  UIButton& button = Button("Retry", {360.0F, 900.0F});
  const glm::vec2 centre = button.Object().GetComponent<UIRect>()->ScreenCentre();

  // Off onto the box: no click, and the box under the release hears nothing.
  Play(ScriptedInput().Drag(centre, ScreenOf(box), 8));
  EXPECT_THAT(Heard(), IsEmpty());

  // Off and back again before the release: a click.
  Frame({InputEvent::PointerDown(centre)});
  Frame({InputEvent::PointerMove(ScreenOf(box))});
  Frame({InputEvent::PointerMove(centre + glm::vec2(50.0F, -30.0F))});
  Frame({InputEvent::PointerUp(centre + glm::vec2(50.0F, -30.0F))});
  EXPECT_THAT(Heard(), ElementsAre("Retry:clicked"));
}

struct ButtonCase {
  const char* what;
  bool interactable;
  bool enabled;
  bool shown;
  std::vector<std::string> heard;
};

// A button that is not interactable is still drawn over the floor: it swallows
// the press. A switched-off or hidden one is not there at all.
TEST_F(PointerDispatchTest, AButtonThatIsNotInteractableStillCoversTheFloorAndAnAbsentOneDoesNot) {
  const std::vector<ButtonCase> cases = {
      {"interactable", true, true, true, {"Pause:clicked"}},
      {"not interactable", false, true, true, {}},
      {"switched off", true, false, true, {"Box:began", "Box:released", "Box:left"}},
      {"hidden", true, true, false, {"Box:began", "Box:released", "Box:left"}},
  };
  SceneObject& box = Box("Box", {0.0F, 0.0F, 0.0F});
  for (const ButtonCase& row : cases) {
    UIButton& button = Button("Pause", ScreenOf(box));
    button.Interactable = row.interactable;
    button.SetEnabled(row.enabled);
    button.Object().SetActive(row.shown);
    Heard().clear();
    Play(ScriptedInput().Tap(ScreenOf(box)));
    EXPECT_EQ(Heard(), row.heard) << row.what;
    world.Remove(button.Object());
    Frame();
  }
}

TEST_F(PointerDispatchTest, TheTopmostButtonIsTheLastDrawnDepthFirst) {
  const glm::vec2 point{360.0F, 640.0F};
  SceneObject& page = Button("Page", point).Object();
  Button("PageChild", point, &page);
  UIButton& last = Button("Popup", point);

  Play(ScriptedInput().Tap(point));
  EXPECT_THAT(Heard(), ElementsAre("Popup:clicked"));

  last.Object().SetActive(false);
  Heard().clear();
  Play(ScriptedInput().Tap(point));
  EXPECT_THAT(Heard(), ElementsAre("PageChild:clicked")) << "a child is drawn over its parent";
}

// A button over a large box takes the taps where it is drawn: moved by its
// transform, at its scale about its middle. Where it is not drawn the box beneath
// takes them, as during a pop-in from scale 0.
TEST_F(PointerDispatchTest, AButtonTakesTapsWhereItIsDrawnAtItsScaleAndPlace) {
  Box("Box", {0.0F, 0.0F, 0.0F}, 12.0F);
  const glm::vec2 centre{360.0F, 640.0F};
  const std::vector<std::string> floor = {"Box:began", "Box:released", "Box:left"};
  const std::vector<std::string> clicked = {"Pause:clicked"};
  const struct Case {
    const char* what;
    glm::vec3 scale;
    glm::vec3 position; // local, reference pixels, y up
    glm::vec2 tap;
    std::vector<std::string> heard;
  } cases[] = {
      {"full size, on its middle", {1, 1, 1}, {0, 0, 0}, centre, clicked},
      {"full size, near its edge", {1, 1, 1}, {0, 0, 0}, centre + glm::vec2(55, 35), clicked},
      {"scale 0, on its middle", {0, 0, 0}, {0, 0, 0}, centre, floor},
      {"half size, on its middle", {0.5F, 0.5F, 1}, {0, 0, 0}, centre, clicked},
      {"half size, where the full size would be", {0.5F, 0.5F, 1}, {0, 0, 0}, centre + glm::vec2(55, 35), floor},
      {"mirrored, on its middle", {-1, 1, 1}, {0, 0, 0}, centre, clicked},
      {"moved left, where it stood", {1, 1, 1}, {-200, 0, 0}, centre, floor},
      {"moved left, on its middle", {1, 1, 1}, {-200, 0, 0}, centre - glm::vec2(200, 0), clicked},
      {"moved up, on its middle", {1, 1, 1}, {0, 150, 0}, centre - glm::vec2(0, 150), clicked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIButton& button = Button("Pause", centre);
    button.Object().SetLocalScale(c.scale);
    button.Object().SetLocalPosition(c.position);
    Heard().clear();
    Play(ScriptedInput().Tap(c.tap));
    EXPECT_EQ(Heard(), c.heard);
    world.Remove(button.Object());
    Frame();
  }
}

// Drawing and tapping read one order: a page on a higher layer takes the tap over
// a button that comes later in the scene on a lower layer (a hint's), and the
// page's dim keeps taps off the buttons of lower layers beneath it, while an
// image on the button's own layer does not.
TEST_F(PointerDispatchTest, APageOnAHigherLayerTakesTapsOverLaterButtonsAndItsDimHidesTheButtonsBeneath) {
  const glm::vec2 onClose{600.0F, 230.0F};
  const glm::vec2 onHud{660.0F, 150.0F};
  Button("Hud", onHud);
  SceneObject& page = world.CreateObject("Page");
  UIRect& pageRect = page.AddComponent<UIRect>();
  pageRect.Size = {720.0F, 1280.0F, 0.0F};
  pageRect.Layer = 1;
  UIImage& dim = page.AddComponent<UIImage>();
  Button("Close", onClose, &page);
  SceneObject& level = world.CreateObject("Level"); // after the page, no layer of its own
  Button("Hint", onClose, &level);
  SceneObject& panel = world.CreateObject("Panel", &level);
  UIRect& panelRect = panel.AddComponent<UIRect>();
  panelRect.Size = {720.0F, 1280.0F, 0.0F};
  panel.AddComponent<UIImage>();

  const struct Step {
    const char* what;
    bool pageShown, dimShown;
    glm::vec2 tap;
    std::vector<std::string> heard;
  } steps[] = {
      {"the page's button over a later one", true, true, onClose, {"Close:clicked"}},
      {"the HUD under the dim", true, true, onHud, {}},
      {"the page without its dim", true, false, onHud, {"Hud:clicked"}},
      {"the page hidden", false, true, onClose, {"Hint:clicked"}},
      {"the HUD under a panel of its own layer", false, true, onHud, {"Hud:clicked"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    page.SetActive(step.pageShown);
    dim.SetEnabled(step.dimShown);
    Heard().clear();
    Play(ScriptedInput().Tap(step.tap));
    EXPECT_EQ(Heard(), step.heard);
  }
}

struct HoldsCase {
  glm::vec2 point; // screen pixels, top-left, y down
  bool holds;
};

// The canvas counts y up from the bottom; the pointer, y down from the top.
TEST_F(PointerDispatchTest, AButtonInTheTopLeftCornerTakesPressesFromTheTopLeftOfTheScreen) {
  SceneObject& object = world.CreateObject("Menu");
  UIRect& rect = object.AddComponent<UIRect>();
  rect.Anchor = {0.0F, 1.0F, 0.0F};
  rect.Pivot = {0.0F, 1.0F, 0.0F};
  rect.Size = {100.0F, 60.0F, 0.0F};
  EXPECT_EQ(rect.ScreenCentre(), glm::vec2(50.0F, 30.0F));

  const HoldsCase cases[] = {
      {{50.0F, 30.0F}, true},  {{0.0F, 0.0F}, true},      {{100.0F, 60.0F}, true}, {{100.5F, 30.0F}, false},
      {{50.0F, 60.5F}, false}, {{50.0F, 1250.0F}, false}, {{-0.5F, 30.0F}, false}, {{50.0F, -0.5F}, false},
  };
  for (const HoldsCase& row : cases)
    EXPECT_EQ(rect.Holds(row.point), row.holds) << "(" << row.point.x << ", " << row.point.y << ")";

  rect.Size = {0.0F, 60.0F, 0.0F};
  EXPECT_FALSE(rect.Holds({0.0F, 30.0F})) << "a rect without width holds nothing";
}

TEST_F(PointerDispatchTest, AnObjectRemovedDuringItsPressHearsNothingMoreAndTheNextPressWorks) {
  SceneObject& doomed = Box("Doomed", {0.0F, 0.0F, 0.0F});
  doomed.AddComponent<GoesWhenPressed>();
  Play(ScriptedInput().Drag(ScreenOf(doomed), ScreenOf({3.0F, 0.0F, 0.0F}), 4));
  EXPECT_THAT(Heard(), ElementsAre("Doomed:began"));

  SceneObject& next = Box("Next", {0.0F, 0.0F, 0.0F});
  Heard().clear();
  Play(ScriptedInput().Tap(ScreenOf(next)));
  EXPECT_THAT(Heard(), ElementsAre("Next:began", "Next:released", "Next:left"));
}

TEST_F(PointerDispatchTest, ASceneLoadDropsThePressUnderWayEvenOnAnObjectThatStays) {
  world.Scenes().Add("Shop", [](World&) {});
  SceneObject& kept = Box("Kept", {0.0F, 0.0F, 0.0F});
  world.KeepAcrossLoads(kept);
  world.KeepAcrossLoads(*world.Find("Eye"));

  Frame({InputEvent::PointerDown(ScreenOf(kept))});
  ASSERT_TRUE(world.LoadScene("Shop"));
  Frame();
  Frame({InputEvent::PointerUp(ScreenOf(kept))});
  EXPECT_THAT(Heard(), ElementsAre("Kept:began"));
}

} // namespace
} // namespace engine::testing
