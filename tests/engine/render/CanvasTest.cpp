#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "engine/camera/Screen.h"
#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneReader.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "shop/CoinEffectScript.h"
#include "tests/engine/EngineFixture.h"
#include "tests/game/GameFixture.h"
#include "ui/TutorialScript.h"
#include "ui/animateUI.h"

namespace engine::testing {
namespace {

// A drawn rect equal to a screen-point rect (top-left corner, y down) within a hair.
::testing::AssertionResult DrawnAt(const UiDraw& drawn, float x, float y, float width, float height) {
  constexpr float kHair = 1e-3F;
  if (std::abs(drawn.x - x) < kHair && std::abs(drawn.y - y) < kHair && std::abs(drawn.width - width) < kHair &&
      std::abs(drawn.height - height) < kHair)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "drawn at (" << drawn.x << ", " << drawn.y << ") " << drawn.width << " x "
                                       << drawn.height << ", not (" << x << ", " << y << ") " << width << " x "
                                       << height;
}

class Canvas : public EngineTest {
protected:
  ~Canvas() override { screen::ResetSize(); }

  SceneObject& Element(const char* name, const glm::vec3& anchor, const glm::vec3& offset, const glm::vec3& size,
                       const glm::vec3& pivot, SceneObject* parent = nullptr) {
    SceneObject& object = world.CreateObject(name, parent);
    auto& rect = object.AddComponent<UIRect>();
    rect.Anchor = anchor;
    rect.Offset = offset;
    rect.Size = size;
    rect.Pivot = pivot;
    return object;
  }
  UIImage& Image(SceneObject& object, std::string sprite) {
    auto& image = object.AddComponent<UIImage>();
    image.Sprite = std::move(sprite);
    return image;
  }
  const DrawList& Gather(glm::vec2 size) {
    GatherDrawList(world, size, list);
    return list;
  }

  DrawList list;
};

// ---- Placement on any screen ---------------------------------------------------

// A badge hanging 20 x 40 reference pixels in from the upper-right corner, with a
// label 10 in from the badge's lower-left corner: every screen scales both by
// min(w / 720, h / 1280) and keeps them at their anchors.
TEST_F(Canvas, AnElementKeepsItsAnchorAndProportionsOnEveryScreenWhereTapsReachIt) {
  SceneObject& badge = Element("Badge", {1, 1, 0}, {-20, -40, 0}, {200, 100, 0}, {1, 1, 0});
  Image(badge, "badge");
  SceneObject& label = Element("Label", {0, 0, 0}, {10, 10, 0}, {50, 20, 0}, {0, 0, 0}, &badge);
  label.AddComponent<UIText>().FontSize = 32.0F;

  const struct Case {
    glm::vec2 screen;
    float scale;
    float badgeX, badgeTop; // screen points, y down
    float labelX, labelTop;
  } cases[] = {
      {{720, 1280}, 1.0F, 500.0F, 40.0F, 510.0F, 110.0F},          {{360, 640}, 0.5F, 250.0F, 20.0F, 255.0F, 55.0F},
      {{1080, 1920}, 1.5F, 750.0F, 60.0F, 765.0F, 165.0F},         {{800, 1280}, 1.0F, 580.0F, 40.0F, 590.0F, 110.0F},
      {{1280, 720}, 0.5625F, 1156.25F, 22.5F, 1161.875F, 61.875F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << " x " << c.screen.y);
    EXPECT_FLOAT_EQ(UIRect::CanvasScale(c.screen.x, c.screen.y), c.scale);
    Gather(c.screen);
    ASSERT_EQ(list.ui.size(), 2U);
    const UiDraw& drawnBadge = list.ui[0];
    const UiDraw& drawnLabel = list.ui[1];
    EXPECT_TRUE(DrawnAt(drawnBadge, c.badgeX, c.badgeTop, 200 * c.scale, 100 * c.scale));
    EXPECT_TRUE(DrawnAt(drawnLabel, c.labelX, c.labelTop, 50 * c.scale, 20 * c.scale));
    EXPECT_FLOAT_EQ(drawnLabel.fontSize, 32.0F * c.scale);

    // The input path and the bot see the same rects on that screen.
    screen::SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    for (const auto& [object, drawn] : {std::pair{&badge, drawnBadge}, std::pair{&label, drawnLabel}}) {
      const UIRect& rect = *object->GetComponent<UIRect>();
      const glm::vec2 centre = rect.ScreenCentre();
      EXPECT_FLOAT_EQ(centre.x, drawn.x + drawn.width * 0.5F) << object->Name();
      EXPECT_FLOAT_EQ(centre.y, drawn.y + drawn.height * 0.5F) << object->Name();
      EXPECT_TRUE(rect.Holds(centre)) << object->Name();
      EXPECT_TRUE(rect.Holds({drawn.x, drawn.y})) << object->Name() << ": its drawn corner";
      EXPECT_FALSE(rect.Holds({drawn.x - 0.5F, centre.y})) << object->Name() << ": left of its drawn edge";
      EXPECT_FALSE(rect.Holds({centre.x, drawn.y + drawn.height + 0.5F})) << object->Name() << ": below it";
    }
  }
}

TEST_F(Canvas, AScaledElementIsDrawnScaledAboutTheMiddleOfItsRect) {
  // 100 x 100 at the middle of the reference screen: (310, 590) to (410, 690).
  SceneObject& pop = Element("Pop", {0.5F, 0.5F, 0}, {0, 0, 0}, {100, 100, 0}, {0.5F, 0.5F, 0});
  Image(pop, "pop");
  pop.AddComponent<UIText>().FontSize = 40.0F;
  pop.SetLocalScale({2.0F, 0.5F, 1.0F});
  // A child keeps its own rect and takes its parent's scale with its own.
  SceneObject& star = Element("Star", {1, 1, 0}, {0, 0, 0}, {20, 20, 0}, {1, 1, 0}, &pop);
  Image(star, "star");
  star.SetLocalScale({-1.5F, 1.0F, 1.0F}); // mirrored: as wide as unmirrored

  Gather({720, 1280});
  ASSERT_EQ(list.ui.size(), 3U);
  EXPECT_TRUE(DrawnAt(list.ui[0], 260, 615, 200, 50));
  EXPECT_EQ(list.ui[1].kind, UiKind::Text);
  EXPECT_TRUE(DrawnAt(list.ui[1], 260, 615, 200, 50));
  EXPECT_FLOAT_EQ(list.ui[1].fontSize, 20.0F) << "a text grows with its object's height";
  // The star's rect: (390, 590) to (410, 610); drawn 60 x 10 about (400, 600).
  EXPECT_TRUE(DrawnAt(list.ui[2], 370, 595, 60, 10));

  pop.SetLocalScale({0.0F, 0.0F, 1.0F});
  Gather({720, 1280});
  EXPECT_TRUE(DrawnAt(list.ui[0], 360, 640, 0, 0)) << "an entrance from nothing starts at the middle";
}

// A 200 x 100 panel at the middle of the screen, (260, 590) to (460, 690) at rest,
// with a 20 x 20 dot hanging in its upper-right corner, (440, 590) at rest. The
// transform's position moves an element from its anchors, in reference pixels, y
// up, and its children with it; a tap lands where it is drawn.
TEST_F(Canvas, AnElementIsDrawnAndTappedWhereItsTransformMovesItAndItsChildrenWithIt) {
  SceneObject& panel = Element("Panel", {0.5F, 0.5F, 0}, {0, 0, 0}, {200, 100, 0}, {0.5F, 0.5F, 0});
  Image(panel, "panel");
  SceneObject& dot = Element("Dot", {1, 1, 0}, {0, 0, 0}, {20, 20, 0}, {1, 1, 0}, &panel);
  Image(dot, "dot");

  const struct Case {
    const char* what;
    glm::vec2 screen;
    glm::vec3 panelAt, dotAt; // local positions
    float panelX, panelTop, dotX, dotTop;
  } cases[] = {
      {"at rest", {720, 1280}, {0, 0, 0}, {0, 0, 0}, 260, 590, 440, 590},
      {"panel far left", {720, 1280}, {-340, 0, 0}, {0, 0, 0}, -80, 590, 100, 590},
      {"panel up", {720, 1280}, {0, 50, 7}, {0, 0, 0}, 260, 540, 440, 540},
      {"dot alone", {720, 1280}, {0, 0, 0}, {10, -10, 0}, 260, 590, 450, 600},
      {"both", {720, 1280}, {-340, 50, 0}, {10, -10, 0}, -80, 540, 110, 550},
      // Half a reference pixel per screen pixel: the move halves too.
      {"panel far left, half size", {360, 640}, {-340, 0, 0}, {0, 0, 0}, -40, 295, 50, 295},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel.SetLocalPosition(c.panelAt);
    dot.SetLocalPosition(c.dotAt);
    const float scale = UIRect::CanvasScale(c.screen.x, c.screen.y);
    Gather(c.screen);
    ASSERT_EQ(list.ui.size(), 2U);
    EXPECT_TRUE(DrawnAt(list.ui[0], c.panelX, c.panelTop, 200 * scale, 100 * scale));
    EXPECT_TRUE(DrawnAt(list.ui[1], c.dotX, c.dotTop, 20 * scale, 20 * scale));

    screen::SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    const UIRect& rect = *panel.GetComponent<UIRect>();
    const glm::vec2 drawnMiddle{c.panelX + 100 * scale, c.panelTop + 50 * scale};
    EXPECT_TRUE(rect.Holds(drawnMiddle));
    EXPECT_FLOAT_EQ(rect.ScreenCentre().x, drawnMiddle.x);
    EXPECT_FLOAT_EQ(rect.ScreenCentre().y, drawnMiddle.y);
    if (c.panelAt.x != 0.0F) {
      EXPECT_FALSE(rect.Holds(c.screen * 0.5F)) << "nothing is left to tap where it stood";
    }
  }

  // A broken tween's NaN or infinity moves nothing.
  panel.SetLocalPosition({std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0});
  dot.SetLocalPosition({0, 0, 0});
  screen::ResetSize();
  Gather({720, 1280});
  EXPECT_TRUE(DrawnAt(list.ui[0], 260, 590, 200, 100));
}

// The UI animations move the element's transform; the drawing must show it. A
// 200 x 100 element at the middle of the screen, drawn from (260, 590) at rest, each
// tween 0.5 s (30 frames), an entrance 0.25 s (15 frames) after the element shows.
TEST_F(Canvas, TheUIAnimationsSlidesAreDrawnWhereTheyAreAndTapsFollowThem) {
  struct Sample {
    std::uint64_t frame;
    float x, top, width; // drawn, screen points; a width of 0 is hidden
  };
  struct Case {
    const char* what;
    void (*setUp)(game::animateUI&);
    std::vector<Sample> samples;
  };
  const Case cases[] = {
      {"in along x from -340",
       [](game::animateUI& a) {
         a.PositionX = true;
         a.MoveFromX = -340.0F;
       },
       {{14, 360, 640, 0}, {15, -80, 590, 200}, {30, 90, 590, 200}, {45, 260, 590, 200}, {90, 260, 590, 200}}},
      {"in along y from -300 (down the screen)",
       [](game::animateUI& a) {
         a.PositionY = true;
         a.MoveFromY = -300.0F;
       },
       {{14, 360, 640, 0}, {15, 260, 890, 200}, {30, 260, 740, 200}, {45, 260, 590, 200}}},
      {"side to side by 120",
       [](game::animateUI& a) {
         a.LoopMovenentX = true;
         a.MovementX = 120.0F;
       },
       {{0, 260, 590, 200}, {15, 320, 590, 200}, {30, 380, 590, 200}, {45, 320, 590, 200}, {60, 260, 590, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& element = Element("Slider", {0.5F, 0.5F, 0}, {0, 0, 0}, {200, 100, 0}, {0.5F, 0.5F, 0});
    Image(element, "slider");
    element.SetActive(false);
    auto& animation = element.AddComponent<game::animateUI>();
    animation.delay = 0.25F;
    animation.time = 0.5F;
    c.setUp(animation);
    element.SetActive(true);
    const UIRect& rect = *element.GetComponent<UIRect>();

    std::uint64_t at = 0;
    for (const Sample& sample : c.samples) {
      Frames(sample.frame - at);
      at = sample.frame;
      SCOPED_TRACE(::testing::Message() << "frame " << sample.frame);
      const float height = sample.width / 2;
      Gather({720, 1280});
      ASSERT_EQ(list.ui.size(), 1U);
      EXPECT_TRUE(DrawnAt(list.ui[0], sample.x, sample.top, sample.width, height));
      const glm::vec2 middle{sample.x + sample.width / 2, sample.top + height / 2};
      EXPECT_EQ(rect.Holds(middle), sample.width > 0) << "a tap on its drawn middle";
      EXPECT_EQ(rect.Holds({360, 640}),
                sample.width > 0 && std::abs(middle.x - 360) <= 100 && std::abs(middle.y - 640) <= 50)
          << "a tap where it stands at rest";
    }
    world.Remove(element);
    Frames(1);
  }
}

// ---- Layers ---------------------------------------------------------------------

// Roots in scene order: a toast on layer 2, the HUD, a page on layer 1 with a
// child put back down to layer 0, then a level whose hint has no layer of its own.
TEST_F(Canvas, ElementsStackByTheLayerTheyAddUpDownTheTreeThenInSceneOrder) {
  const glm::vec3 middle{0.5F, 0.5F, 0};
  const glm::vec3 full{720, 1280, 0};
  SceneObject& toast = Element("Toast", middle, {0, 0, 0}, {300, 80, 0}, middle);
  toast.GetComponent<UIRect>()->Layer = 2;
  Image(toast, "toast");
  Image(Element("Hud", middle, {0, 0, 0}, full, middle), "hud");
  SceneObject& page = Element("Page", middle, {0, 0, 0}, full, middle);
  page.GetComponent<UIRect>()->Layer = 1;
  Image(page, "dim");
  Image(Element("Close", {0.85F, 0.82F, 0}, {0, 0, 0}, {90, 90, 0}, middle, &page), "close");
  SceneObject& under = Element("Under", middle, {0, 0, 0}, {10, 10, 0}, middle, &page);
  under.GetComponent<UIRect>()->Layer = -1;
  Image(under, "under");
  SceneObject& onUnder = Element("OnUnder", middle, {0, 0, 0}, {10, 10, 0}, middle, &under);
  onUnder.AddComponent<UIText>().Text = "on under";
  SceneObject& level = world.CreateObject("Level"); // no rect: adds nothing
  Image(Element("Hint", {0.5F, 0.83F, 0}, {0, 0, 0}, {660, 76, 0}, middle, &level), "panel");
  SceneObject& coin = world.CreateObject("Coin", &level);
  Image(coin, "coin");

  Gather({720, 1280});
  std::vector<std::string> order;
  for (const UiDraw& drawn : list.ui) order.push_back(drawn.kind == UiKind::Image ? drawn.sprite : drawn.text);
  EXPECT_THAT(order, ::testing::ElementsAre("hud", "under", "on under", "panel", "coin", "dim", "close", "toast"));

  // Many more, with layers in turn 0, 1, 2: scene order still holds within each layer.
  for (SceneObject* root : {&toast, world.Find("Hud"), &page, &level}) world.Remove(*root);
  Frames(1);
  std::vector<std::string> expected[3];
  for (int i = 0; i < 90; ++i) {
    SceneObject& element = Element("Many", middle, {0, 0, 0}, {10, 10, 0}, middle);
    element.GetComponent<UIRect>()->Layer = i % 3;
    Image(element, std::to_string(i));
    expected[i % 3].push_back(std::to_string(i));
  }
  Gather({720, 1280});
  order.clear();
  for (const UiDraw& drawn : list.ui) order.push_back(drawn.sprite);
  std::vector<std::string> all = expected[0];
  all.insert(all.end(), expected[1].begin(), expected[1].end());
  all.insert(all.end(), expected[2].begin(), expected[2].end());
  EXPECT_EQ(order, all);
}

TEST_F(Canvas, ALayerOutsideItsRangeIsNamedAtCreationAndClamped) {
  const struct {
    std::int32_t layer, kept;
    const char* message;
  } cases[] = {
      {5000, 1000, "ui: the rect of 'Badge' has Layer 5000, which must be -1000..1000; using 1000"},
      {std::numeric_limits<std::int32_t>::min(), -1000,
       "ui: the rect of 'Badge' has Layer -2147483648, which must be -1000..1000; using -1000"},
      {-1000, -1000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    log.Clear();
    SceneObject* badge = nullptr;
    {
      World::BuildScope scope(world);
      badge = &Element("Badge", {0.5F, 0.5F, 0}, {0, 0, 0}, {100, 100, 0}, {0.5F, 0.5F, 0});
      badge->GetComponent<UIRect>()->Layer = c.layer;
    }
    EXPECT_EQ(badge->GetComponent<UIRect>()->Layer, c.kept);
    if (c.message != nullptr) {
      EXPECT_THAT(log.Texts(), ::testing::ElementsAre(c.message));
    } else {
      EXPECT_THAT(log.Texts(), ::testing::IsEmpty());
    }
    world.Remove(*badge);
    Frames(1);
  }
}

TEST_F(Canvas, AnImageWithoutARectIsACoinCentredOnItsPositionInCanvasPixels) {
  SceneObject& coin = world.CreateObject("Coin");
  Image(coin, "coin");
  coin.SetPosition({540.0F, 1216.0F, 0.0F}); // y up, from the reference canvas's lower-left corner
  // A text has nowhere to stand without a rect (the tutorial's world-space speech).
  world.CreateObject("Speech").AddComponent<UIText>().Text = "Hello";

  const struct {
    glm::vec2 screen;
    float x, y, edge;
  } cases[] = {
      {{720, 1280}, 516.0F, 40.0F, 48.0F},
      {{360, 640}, 258.0F, 20.0F, 24.0F},
      // The reference canvas centred on the wider screen: 40 pixels in from its left.
      {{800, 1280}, 556.0F, 40.0F, 48.0F},
      // 405 x 720, centred: from x 437.5.
      {{1280, 720}, 727.75F, 22.5F, 27.0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << " x " << c.screen.y);
    Gather(c.screen);
    ASSERT_EQ(list.ui.size(), 1U);
    EXPECT_EQ(list.ui[0].sprite, "coin");
    EXPECT_TRUE(DrawnAt(list.ui[0], c.x, c.y, c.edge, c.edge));
  }
}

TEST_F(Canvas, ARectsImpossibleSettingsAreNamedAtCreationAndMadeSafe) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const struct {
    glm::vec3 UIRect::*field;
    glm::vec3 value;
    const char* message;
    float x, y, width, height; // the rect then, screen points (top-left, y down)
  } cases[] = {
      {&UIRect::Size,
       {-50, 20, 0},
       "ui: the rect of 'Badge' has Size (-50, 20), which must be 0 or more; using (0, 20)",
       360,
       630,
       0,
       20},
      {&UIRect::Size,
       {kNaN, 20, 0},
       "ui: the rect of 'Badge' has Size (nan, 20), which must be 0 or more; using (0, 20)",
       360,
       630,
       0,
       20},
      {&UIRect::Size,
       {20, kInfinity, 0},
       "ui: the rect of 'Badge' has Size (20, inf), which must be 0 or more; using (20, 0)",
       350,
       640,
       20,
       0},
      {&UIRect::Anchor,
       {kNaN, 1, 0},
       "ui: the rect of 'Badge' has Anchor (nan, 1), which must be finite; using (0.5, 1)",
       310,
       -50,
       100,
       100},
      {&UIRect::Offset,
       {kInfinity, 10, 0},
       "ui: the rect of 'Badge' has Offset (inf, 10), which must be finite; using (0, 10)",
       310,
       580,
       100,
       100},
      {&UIRect::Pivot,
       {0, -kInfinity, 0},
       "ui: the rect of 'Badge' has Pivot (0, -inf), which must be finite; using (0, 0.5)",
       360,
       590,
       100,
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    log.Clear();
    SceneObject* badge = nullptr;
    {
      World::BuildScope scope(world); // the setting is in place before the creation step, as a file's is
      badge = &Element("Badge", {0.5F, 0.5F, 0}, {0, 0, 0}, {100, 100, 0}, {0.5F, 0.5F, 0});
      badge->GetComponent<UIRect>()->*c.field = c.value;
      Image(*badge, "badge");
    }
    EXPECT_THAT(log.Texts(), ::testing::ElementsAre(c.message));
    Gather({720, 1280});
    ASSERT_EQ(list.ui.size(), 1U);
    EXPECT_TRUE(DrawnAt(list.ui[0], c.x, c.y, c.width, c.height));
    world.Remove(*badge);
    Frames(1);
  }
}

// ---- What each element carries, and in what order --------------------------------

TEST_F(Canvas, APageIsDrawnBeforeItsChildrenAndTheNextPageAfterThemAll) {
  SceneObject& page = Element("Page", {0.5F, 0.5F, 0}, {0, 0, 0}, {720, 1280, 0}, {0.5F, 0.5F, 0});
  Image(page, "dim");
  SceneObject& button = Element("Button", {0.5F, 0.3F, 0}, {0, 0, 0}, {360, 110, 0}, {0.5F, 0.5F, 0}, &page);
  Image(button, "button");
  SceneObject& label = Element("Label", {0.5F, 0.5F, 0}, {0, 0, 0}, {360, 110, 0}, {0.5F, 0.5F, 0}, &button);
  label.AddComponent<UIText>().Text = "Next";
  SceneObject& title = Element("Title", {0.5F, 0.7F, 0}, {0, 0, 0}, {600, 100, 0}, {0.5F, 0.5F, 0}, &page);
  title.AddComponent<UIText>().Text = "Done";
  Image(title, "ribbon"); // behind its own text, wherever it is listed
  SceneObject& hidden = Element("Hidden", {0.5F, 0.5F, 0}, {0, 0, 0}, {10, 10, 0}, {0.5F, 0.5F, 0}, &page);
  Image(hidden, "hidden");
  hidden.SetActive(false);
  Image(Element("Switched off", {0.5F, 0.5F, 0}, {0, 0, 0}, {10, 10, 0}, {0.5F, 0.5F, 0}, &page), "off")
      .SetEnabled(false);
  SceneObject& next = Element("Next page", {0.5F, 0.5F, 0}, {0, 0, 0}, {720, 1280, 0}, {0.5F, 0.5F, 0});
  Image(next, "next");

  Gather({720, 1280});
  std::vector<std::string> order;
  for (const UiDraw& drawn : list.ui) order.push_back(drawn.kind == UiKind::Image ? drawn.sprite : drawn.text);
  EXPECT_THAT(order, ::testing::ElementsAre("dim", "button", "Next", "ribbon", "Done", "next"));
}

TEST_F(Canvas, AnImageCarriesItsTintFillAndFillMethodAndATextItsWordsColourAndSize) {
  SceneObject& bar = Element("Bar", {0.5F, 0.5F, 0}, {0, 0, 0}, {260, 40, 0}, {0.5F, 0.5F, 0});
  UIImage& fill = Image(bar, "bar_fill");
  fill.Color = {0.9F, 0.7F, 0.1F};
  fill.SetFillAmount(0.25F);
  fill.FillMethod = ImageFill::Radial;
  SceneObject& words = Element("Cash", {0.5F, 0.5F, 0}, {0, 0, 0}, {260, 40, 0}, {0.5F, 0.5F, 0});
  UIText& text = words.AddComponent<UIText>();
  text.SetText("a text longer than any short-string buffer holds");
  text.Color = {0.1F, 0.2F, 0.3F};
  text.FontSize = 28.0F;

  Gather({720, 1280});
  ASSERT_EQ(list.ui.size(), 2U);
  EXPECT_EQ(list.ui[0].kind, UiKind::Image);
  EXPECT_EQ(list.ui[0].color, glm::vec4(0.9F, 0.7F, 0.1F, 1.0F));
  EXPECT_FLOAT_EQ(list.ui[0].fill, 0.25F);
  EXPECT_EQ(list.ui[0].fillMethod, UiFill::Radial);
  EXPECT_FALSE(list.ui[0].pressed);
  EXPECT_EQ(list.ui[1].kind, UiKind::Text);
  EXPECT_EQ(list.ui[1].text, "a text longer than any short-string buffer holds");
  EXPECT_EQ(list.ui[1].color, glm::vec4(0.1F, 0.2F, 0.3F, 1.0F));
  EXPECT_FLOAT_EQ(list.ui[1].fontSize, 28.0F);

  // The entries are reused in place: what one frame set does not leak into the next.
  words.SetActive(false);
  fill.FillMethod = ImageFill::Horizontal;
  Gather({720, 1280});
  ASSERT_EQ(list.ui.size(), 1U);
  EXPECT_EQ(list.ui[0].fillMethod, UiFill::Horizontal);
  bar.SetActive(false);
  words.SetActive(true);
  Gather({720, 1280});
  ASSERT_EQ(list.ui.size(), 1U);
  EXPECT_EQ(list.ui[0].kind, UiKind::Text);
  EXPECT_EQ(list.ui[0].sprite, "");
  EXPECT_FLOAT_EQ(list.ui[0].fill, 1.0F);
}

class FillMethodField : public EngineTest {
protected:
  // Reads `fields` as the UIImage of an object "Bar" in a file "Hud.json".
  std::string Load(const std::string& fields) {
    const std::string text = fmt::format(
        R"({{"objects": [{{"name": "Bar", "components": [{{"type": "UIImage", "fields": {}}}]}}]}})", fields);
    const content::ReadResult read =
        content::ReadSceneText(text, "Hud.json", content::FileKind::Scene, [](std::string_view, std::string& error) {
          error = "no templates here";
          return TemplateRef{};
        });
    if (read.document) content::Build(world, *read.document);
    return read.error;
  }
};

TEST_F(FillMethodField, IsHorizontalUnlessTheFileNamesRadialAndAnyOtherNameIsRefused) {
  ASSERT_EQ(Load("{}"), "");
  EXPECT_EQ(world.Find("Bar")->GetComponent<UIImage>()->FillMethod, ImageFill::Horizontal);
  world.Remove(*world.Find("Bar"));
  Frames(1);

  ASSERT_EQ(Load(R"({"FillMethod": "Radial"})"), "");
  EXPECT_EQ(world.Find("Bar")->GetComponent<UIImage>()->FillMethod, ImageFill::Radial);
  world.Remove(*world.Find("Bar"));
  Frames(1);

  EXPECT_THAT(Load(R"({"FillMethod": "Vertical"})"),
              ::testing::AllOf(::testing::HasSubstr("Hud.json"), ::testing::HasSubstr("'Bar'"),
                               ::testing::HasSubstr("UIImage.FillMethod"), ::testing::HasSubstr("\"Vertical\""),
                               ::testing::HasSubstr("\"Horizontal\", \"Radial\"")));
  EXPECT_EQ(world.Find("Bar"), nullptr);
}

} // namespace
} // namespace engine::testing

// ---- The game scene's canvas -----------------------------------------------------

namespace game::testing {
namespace {

using engine::DrawList;
using engine::UiDraw;
using engine::UiKind;
using engine::UIRect;

// The paying customer's stand-in: a host for the coin flight and nothing else.
class Payer : public engine::Component {};

class GameCanvas : public GameTest {
protected:
  ~GameCanvas() override { engine::screen::ResetSize(); }

  // The gathered entry of the element at `path`: its text, or its image's sprite.
  const UiDraw* Drawn(std::string_view path) const {
    const engine::SceneObject& object = At(path);
    const auto* image = object.GetComponent<engine::UIImage>();
    const auto* text = object.GetComponent<engine::UIText>();
    const UiDraw* found = nullptr;
    for (const UiDraw& drawn : list.ui) {
      const bool same = image != nullptr ? drawn.kind == UiKind::Image && drawn.sprite == image->Sprite
                                         : drawn.kind == UiKind::Text && drawn.text == text->Text;
      if (!same) continue;
      if (found != nullptr) ADD_FAILURE() << path << " is not the only element drawn as it is";
      found = &drawn;
    }
    return found;
  }

  DrawList list;
};

TEST_F(GameCanvas, EveryHudElementIsDrawnWhereItsRectSaysOnEveryScreen) {
  StartLevel(2);
  Seconds(3.0); // the entrances have come in
  const char* const hud[] = {"Canvas/IngamePage/LevelText",           "Canvas/IngamePage/TimerText",
                             "Canvas/IngamePage/CustomersText",       "Canvas/IngamePage/CashBar",
                             "Canvas/IngamePage/CashBar/CashBarFill", "Canvas/IngamePage/CashBar/CashText",
                             "Canvas/IngamePage/PauseButton"};
  for (const glm::vec2 size : {glm::vec2(720, 1280), glm::vec2(1080, 1920), glm::vec2(1280, 720)}) {
    SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
    engine::screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine::GatherDrawList(world, size, list);
    for (const char* path : hud) {
      const UiDraw* drawn = Drawn(path);
      ASSERT_NE(drawn, nullptr) << path << " is not drawn";
      const UIRect::Rect rect = At(path).GetComponent<UIRect>()->ScreenRect(size.x, size.y);
      EXPECT_FLOAT_EQ(drawn->x, rect.x) << path;
      EXPECT_FLOAT_EQ(drawn->y, size.y - (rect.y + rect.height)) << path;
      EXPECT_FLOAT_EQ(drawn->width, rect.width) << path;
      EXPECT_FLOAT_EQ(drawn->height, rect.height) << path;
      EXPECT_GE(drawn->x, 0.0F) << path << " falls off the screen";
      EXPECT_LE(drawn->x + drawn->width, size.x) << path << " falls off the screen";
    }
  }
}

TEST_F(GameCanvas, TheFlyingCoinsLandOnTheDrawnCashTextOnEveryScreen) {
  StartLevel(2);
  ASSERT_TRUE(CoinEffectScript::Instance);
  Payer& payer = world.CreateObject("Customer").AddComponent<Payer>();
  payer.StartSequence(CoinEffectScript::Instance->CoinEffect());
  Seconds(0.05 * 5 + 1.5 + 0.05);
  for (const glm::vec2 size : {glm::vec2(720, 1280), glm::vec2(800, 1280), glm::vec2(1280, 720)}) {
    SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y);
    engine::GatherDrawList(world, size, list);
    const UiDraw* cash = Drawn("Canvas/IngamePage/CashBar/CashText");
    ASSERT_NE(cash, nullptr);
    int coins = 0;
    for (const UiDraw& drawn : list.ui) {
      if (drawn.kind != UiKind::Image || drawn.sprite != "coin") continue;
      ++coins;
      const glm::vec2 middle{drawn.x + drawn.width * 0.5F, drawn.y + drawn.height * 0.5F};
      EXPECT_TRUE(middle.x >= cash->x && middle.x <= cash->x + cash->width && middle.y >= cash->y &&
                  middle.y <= cash->y + cash->height)
          << "a coin at (" << middle.x << ", " << middle.y << ")";
    }
    EXPECT_EQ(coins, 5);
  }
}

// Paused during the tutorial: the first hint's speech panel, which comes later in
// the scene than the canvas and lies across the close button's place, stays under
// the whole pause page, and the close button takes a tap on its middle.
TEST_F(GameCanvas, ThePausePageLiesOverTheTutorialsSpeechPanelAndItsCloseButtonTakesTheTap) {
  Start(); // a first run starts at the tutorial
  ASSERT_TRUE(TutorialScript::Instance);
  TutorialScript::Instance->ShowHelpObject(1);
  Seconds(0.7); // the HUD's pause button has popped in
  Click("Canvas/IngamePage/PauseButton");
  ASSERT_TRUE(ShownAt("Canvas/PausePage"));

  engine::GatherDrawList(world, engine::screen::Size(), list);
  const auto index = [&](std::string_view path) {
    const UiDraw* drawn = Drawn(path);
    EXPECT_NE(drawn, nullptr) << path << " is not drawn";
    return drawn != nullptr ? drawn - list.ui.data() : -1;
  };
  const UiDraw* panel = Drawn("Level1/Tutorial/Speech/Speech1");
  const UiDraw* close = Drawn("Canvas/PausePage/CloseButton");
  ASSERT_TRUE(panel != nullptr && close != nullptr);
  ASSERT_TRUE(panel->x < close->x + close->width && close->x < panel->x + panel->width &&
              panel->y < close->y + close->height && close->y < panel->y + panel->height)
      << "the panel no longer lies across the close button: this test shows nothing";

  const std::ptrdiff_t dim = index("Canvas/PausePage");
  for (const char* beneath : {"Level1/Tutorial/Speech/Speech1", "Canvas/IngamePage/PauseButton",
                              "Canvas/IngamePage/CashBar", "Canvas/IngamePage/TimerText"})
    EXPECT_LT(index(beneath), dim) << beneath << " is drawn over the pause page";
  for (const char* onPage :
       {"Canvas/PausePage/CloseButton", "Canvas/PausePage/SoundButton/SoundImage",
        "Canvas/PausePage/HapticsButton/HapticsImage", "Canvas/PausePage/RestartButton", "Canvas/PausePage/Title"})
    EXPECT_GT(index(onPage), dim) << onPage << " is drawn under the pause page's dim";
  // The speech panel's text is drawn as the panel's second entry.
  for (std::size_t i = static_cast<std::size_t>(dim); i < list.ui.size(); ++i)
    EXPECT_NE(list.ui[i].text, "Tap the customer to take the order") << "the hint's words over the page";

  // The HUD's pause button beneath the dim takes no tap.
  engine::ScriptedInput onHud;
  onHud.Tap(At("Canvas/IngamePage/PauseButton").GetComponent<UIRect>()->ScreenCentre());
  onHud.FeedNextFrame(stages.input.State());
  Frames(1);
  EXPECT_TRUE(stages.dispatch.PressedButton().IsNone());
  Play(std::move(onHud));
  ASSERT_TRUE(ShownAt("Canvas/PausePage"));

  Click("Canvas/PausePage/CloseButton"); // fails when anything else takes the tap
  EXPECT_FALSE(ShownAt("Canvas/PausePage"));
  EXPECT_EQ(world.GetClock().TimeScale(), 1.0F);
}

TEST_F(GameCanvas, AButtonIsDrawnPressedWhileAPressThatBeganOnItIsHeld) {
  StartLevel(2);
  Seconds(3.0);
  const auto* pause = At("Canvas/IngamePage/PauseButton").GetComponent<UIRect>();
  engine::ScriptedInput script;
  script.PressHoldRelease(pause->ScreenCentre(), 3).Wait(1);
  std::vector<bool> pressed;
  while (!script.Done()) {
    script.FeedNextFrame(stages.input.State());
    Frames(1);
    engine::GatherDrawList(world, engine::screen::Size(), list);
    const UiDraw* drawn = Drawn("Canvas/IngamePage/PauseButton");
    ASSERT_NE(drawn, nullptr);
    pressed.push_back(drawn->pressed);
    for (const UiDraw& other : list.ui) {
      if (&other == drawn) continue;
      EXPECT_FALSE(other.pressed) << (other.kind == UiKind::Image ? other.sprite : other.text);
    }
  }
  // Down and held to the frame before the release; from the release frame on, drawn up.
  EXPECT_THAT(pressed, ::testing::ElementsAre(true, true, true, false, false));
}

} // namespace
} // namespace game::testing
