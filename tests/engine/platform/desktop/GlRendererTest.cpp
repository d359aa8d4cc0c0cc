// The OpenGL drawing of a draw list, probed pixel by pixel on frames drawn into a
// hidden window under SDL's offscreen driver: where things land, how they are lit
// and shaped, the canvas's texts, fills and pressed buttons.

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraView.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/desktop/GlProgram.h"
#include "engine/platform/desktop/GlRenderer.h"
#include "engine/platform/desktop/GlWindow.h"
#include "engine/platform/desktop/Screenshot.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/CustomerScript.h"
#include "tests/game/GameFixture.h"

namespace {

using engine::DrawList;
using engine::MeshDraw;
using engine::PrimitiveShape;
using engine::UiDraw;
using engine::desktop::GlRenderer;

constexpr glm::vec3 kBackground{0.2F, 0.4F, 0.8F};

// A hidden window with an OpenGL 3.3 core context, made current, and a renderer
// set up on it; frames are drawn on a small portrait screen.
class Gl {
public:
  explicit Gl(glm::ivec2 size, bool es = false) : size_(size) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, es ? 2 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("renderer test", 0, 0, size.x, size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_ != nullptr) context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr || SDL_GL_MakeCurrent(window_, context_) != 0) error = SDL_GetError();
    engine::desktop::KeepGlDriverLoaded();
  }
  ~Gl() {
    renderer.Shutdown();
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  Gl(const Gl&) = delete;
  Gl& operator=(const Gl&) = delete;

  bool Ready() const { return context_ != nullptr && error.empty(); }
  glm::ivec2 Size() const { return size_; }

  // Draws the list on the whole window and reads the frame back.
  void Draw(const DrawList& list) {
    renderer.Draw(list, size_);
    ASSERT_TRUE(renderer.ReadPixels(size_, pixels));
  }
  glm::vec3 At(glm::vec2 point) const {
    const int x = std::clamp(static_cast<int>(point.x), 0, size_.x - 1);
    const int y = std::clamp(static_cast<int>(point.y), 0, size_.y - 1);
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.x) + static_cast<std::size_t>(x)) * 4U;
    return glm::vec3{pixels[i], pixels[i + 1], pixels[i + 2]} / 255.0F;
  }

  std::string error;
  GlRenderer renderer;
  std::vector<std::uint8_t> pixels;

private:
  glm::ivec2 size_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

bool Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 0.02F) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3{tolerance}));
}
float Brightness(const glm::vec3& c) { return c.r + c.g + c.b; }

class GlRendererTest : public ::testing::Test {
protected:
  static constexpr glm::ivec2 kScreen{180, 320};

  void SetUp() override {
    ASSERT_TRUE(gl.Ready()) << gl.error;
    ASSERT_TRUE(gl.renderer.Init(error)) << error;
    list.screenSize = glm::vec2{kScreen};
    list.clearColor = kBackground;
    Look(engine::Lens{.orthographic = true, .orthographicSize = 5.0F}, {0.0F, 0.0F, -10.0F}, glm::quat{1, 0, 0, 0});
  }

  // The list's camera, and the same view for finding where things should land.
  void Look(const engine::Lens& lens, const glm::vec3& position, const glm::quat& rotation) {
    view = engine::CameraView(lens, position, rotation, glm::vec2{kScreen});
    list.hasCamera = true;
    list.viewProjection = view.ViewProjection();
    list.cameraPosition = position;
    list.cameraForward = rotation * glm::vec3{0.0F, 0.0F, 1.0F};
  }
  // Looking straight down on the floor from above, screen up along world +z.
  void LookDown(float orthographicSize = 3.0F) {
    Look(engine::Lens{.orthographic = true, .orthographicSize = orthographicSize}, {0.0F, 10.0F, 0.0F},
         glm::angleAxis(glm::radians(90.0F), glm::vec3{1.0F, 0.0F, 0.0F}));
  }
  // Colours exactly as given: no light, full ambient.
  void Unlit() {
    list.lightColor = glm::vec3{0.0F};
    list.ambient = glm::vec3{1.0F};
  }
  static MeshDraw Mesh(PrimitiveShape shape, const glm::vec3& at, const glm::vec3& size, const glm::vec4& color,
                       const glm::quat& rotation = glm::quat{1, 0, 0, 0}) {
    MeshDraw mesh;
    mesh.shape = shape;
    mesh.model = glm::translate(glm::mat4{1.0F}, at) * glm::mat4_cast(rotation);
    mesh.size = size;
    mesh.color = color;
    return mesh;
  }
  glm::vec3 AtWorld(const glm::vec3& point) const { return gl.At(view.WorldToScreen(point).position); }

  Gl gl{kScreen};
  std::string error;
  DrawList list;
  engine::CameraView view{engine::Lens{}, glm::vec3{0.0F}, glm::quat{1, 0, 0, 0}, glm::vec2{kScreen}};
};

// ---- The scene ---------------------------------------------------------------

TEST_F(GlRendererTest, ABoxIsDrawnInItsColourWhereTheViewProjectionPutsItAndTheBackgroundElsewhere) {
  Unlit();
  const glm::vec4 red{0.9F, 0.1F, 0.1F, 1.0F};
  // Off the centre on both axes, so a mirrored or upside-down frame misses it.
  list.meshes.push_back(Mesh(PrimitiveShape::Box, {2.0F, 3.0F, 0.0F}, glm::vec3{1.0F}, red));
  gl.Draw(list);

  EXPECT_TRUE(Near(AtWorld({2.0F, 3.0F, 0.0F}), glm::vec3{red})) << "at the box's centre";
  EXPECT_TRUE(Near(AtWorld({2.4F, 3.4F, 0.0F}), glm::vec3{red})) << "just inside a corner";
  EXPECT_TRUE(Near(AtWorld({2.6F, 3.0F, 0.0F}), kBackground)) << "just right of it";
  EXPECT_TRUE(Near(AtWorld({2.0F, 2.4F, 0.0F}), kBackground)) << "just below it";
  EXPECT_TRUE(Near(AtWorld({-2.0F, 3.0F, 0.0F}), kBackground)) << "mirrored left to right";
  EXPECT_TRUE(Near(AtWorld({2.0F, -3.0F, 0.0F}), kBackground)) << "mirrored top to bottom";
  EXPECT_EQ(gl.renderer.LastDrawCalls(), 1);
}

TEST_F(GlRendererTest, ThroughAPerspectiveCameraTheFaceTowardsTheLightIsBrighterThanTheFaceTurnedAway) {
  Look(engine::Lens{.fieldOfView = 60.0F}, {0.0F, 0.0F, -6.0F}, glm::quat{1, 0, 0, 0});
  list.lightDirection = {1.0F, 0.0F, 0.0F}; // travelling right: it lights faces turned left
  list.lightColor = glm::vec3{0.6F};
  list.ambient = glm::vec3{0.3F};
  // Turned a quarter of a right angle about y: two faces show, one facing left and one right.
  list.meshes.push_back(Mesh(PrimitiveShape::Box, glm::vec3{0.0F}, glm::vec3{2.0F}, {0.8F, 0.8F, 0.8F, 1.0F},
                             glm::angleAxis(glm::radians(45.0F), glm::vec3{0.0F, 1.0F, 0.0F})));
  gl.Draw(list);

  const glm::vec3 left = AtWorld({-0.6F, 0.0F, -1.0F});
  const glm::vec3 right = AtWorld({0.6F, 0.0F, -1.0F});
  ASSERT_FALSE(Near(left, kBackground));
  ASSERT_FALSE(Near(right, kBackground));
  EXPECT_GT(Brightness(left), Brightness(right) + 0.5F)
      << "lit face " << Brightness(left) << ", dark face " << Brightness(right);
  // The face turned away keeps the ambient light alone.
  EXPECT_TRUE(Near(right, glm::vec3{0.8F * 0.3F}, 0.03F));
}

TEST_F(GlRendererTest, AFlattenedSphereIsLitAsItsFlattenedShapeFacesNotAsABall) {
  list.lightDirection = {0.0F, -1.0F, 0.0F}; // straight down
  list.lightColor = glm::vec3{1.0F};
  list.ambient = glm::vec3{0.0F};
  // 4 wide, 1 tall, 4 deep, by its size or by its object's scale: a disc-like
  // ellipsoid whose face turns up almost everywhere.
  const glm::vec3 flat{4.0F, 1.0F, 4.0F};
  for (const bool byScale : {false, true}) {
    SCOPED_TRACE(byScale ? "the object's scale" : "the renderer's size");
    MeshDraw sphere = Mesh(PrimitiveShape::Sphere, glm::vec3{0.0F}, byScale ? glm::vec3{1.0F} : flat, {1, 1, 1, 1});
    if (byScale) sphere.model = glm::scale(sphere.model, flat);
    list.meshes = {sphere};
    gl.Draw(list);
    // There its normal is (0.25, 1.2, -0.31) normalised, 0.95 up; a ball's would be 0.6 up.
    const float lit = Brightness(AtWorld({1.0F, 0.3F, -1.25F})) / 3.0F;
    EXPECT_GT(lit, 0.85F);
  }
}

TEST_F(GlRendererTest, AMeshLeftOutOfTheListLeavesNoPixelsWhileTheOthersStay) {
  Unlit();
  list.meshes.push_back(Mesh(PrimitiveShape::Box, {-2.0F, 0.0F, 0.0F}, glm::vec3{1.0F}, {1, 0, 0, 1}));
  list.meshes.push_back(Mesh(PrimitiveShape::Box, {2.0F, 0.0F, 0.0F}, glm::vec3{1.0F}, {0, 1, 0, 1}));
  gl.Draw(list);
  ASSERT_TRUE(Near(AtWorld({2.0F, 0.0F, 0.0F}), {0, 1, 0}));

  list.meshes.pop_back(); // the green one hidden: the next frame's list has no draw for it
  gl.Draw(list);
  EXPECT_TRUE(Near(AtWorld({2.0F, 0.0F, 0.0F}), kBackground));
  EXPECT_TRUE(Near(AtWorld({-2.0F, 0.0F, 0.0F}), {1, 0, 0}));
}

// Each shape from above, 2 wide and 2 deep: what covers the middle of an edge
// and what covers the corner of its extent.
struct ShapeCase {
  PrimitiveShape shape;
  bool fillsCorner;
};

TEST_F(GlRendererTest, EachShapeFillsItsExtentFromAboveAndOnlyTheSquareOnesReachItsCorners) {
  const std::vector<ShapeCase> cases{{PrimitiveShape::Box, true},       {PrimitiveShape::RoundedBox, false},
                                     {PrimitiveShape::Cylinder, false}, {PrimitiveShape::Sphere, false},
                                     {PrimitiveShape::Capsule, false},  {PrimitiveShape::Plane, true},
                                     {PrimitiveShape::Cone, false}};
  LookDown();
  Unlit();
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(std::string(engine::MeshRenderer::NameOf(c.shape)));
    list.meshes = {Mesh(c.shape, glm::vec3{0.0F}, {2.0F, 2.0F, 2.0F}, {1, 1, 0, 1})};
    gl.Draw(list);
    EXPECT_TRUE(Near(AtWorld({0.0F, 1.0F, 0.0F}), {1, 1, 0})) << "the middle";
    EXPECT_TRUE(Near(AtWorld({0.93F, 1.0F, 0.0F}), {1, 1, 0})) << "the middle of the right edge";
    EXPECT_TRUE(Near(AtWorld({0.0F, 1.0F, 0.93F}), {1, 1, 0})) << "the middle of the far edge";
    EXPECT_TRUE(Near(AtWorld({1.2F, 1.0F, 0.0F}), kBackground)) << "beyond the extent";
    EXPECT_EQ(Near(AtWorld({0.93F, 1.0F, 0.93F}), {1, 1, 0}), c.fillsCorner) << "the corner";
  }
}

TEST_F(GlRendererTest, ACapsuleStretchedTallKeepsRoundEndsAndAStraightBody) {
  Unlit();
  // 1 wide, 4 tall: ends of radius 0.5, the straight body from y -1.5 to 1.5.
  list.meshes.push_back(Mesh(PrimitiveShape::Capsule, glm::vec3{0.0F}, {1.0F, 4.0F, 1.0F}, {1, 1, 1, 1}));
  gl.Draw(list);
  EXPECT_TRUE(Near(AtWorld({0.0F, 1.95F, -1.0F}), {1, 1, 1})) << "the top of the end";
  EXPECT_TRUE(Near(AtWorld({0.44F, 1.4F, -1.0F}), {1, 1, 1})) << "the body's full width just below the end";
  EXPECT_TRUE(Near(AtWorld({0.4F, 1.85F, -1.0F}), kBackground)) << "outside the round end";
  EXPECT_TRUE(Near(AtWorld({0.47F, -1.97F, -1.0F}), kBackground)) << "the corner of its box";
  EXPECT_TRUE(Near(AtWorld({0.0F, -1.95F, -1.0F}), {1, 1, 1})) << "the bottom of the other end";
}

TEST_F(GlRendererTest, AShadowDarkensTheFloorUnderACharacterAndFadesOutAtItsRim) {
  LookDown();
  const glm::vec4 floor{0.7F, 0.7F, 0.7F, 1.0F};
  list.meshes.push_back(Mesh(PrimitiveShape::Plane, glm::vec3{0.0F}, {10.0F, 0.0F, 10.0F}, floor));
  list.shadows.push_back({glm::vec3{0.0F}, 1.0F});
  gl.Draw(list);
  const glm::vec3 under = AtWorld(glm::vec3{0.0F});
  const glm::vec3 away = AtWorld({2.0F, 0.0F, 0.0F});
  EXPECT_LT(Brightness(under), Brightness(away) * 0.75F);
  EXPECT_TRUE(Near(AtWorld({1.05F, 0.0F, 0.0F}), away)) << "past the rim the floor is untouched";
  EXPECT_EQ(gl.renderer.LastDrawCalls(), 2);
}

TEST_F(GlRendererTest, ParticlesAreRoundDotsFacingTheCamera) {
  Unlit();
  list.sprites.push_back({{1.0F, 1.0F, 0.0F}, 1.0F, {1.0F, 0.9F, 0.2F, 1.0F}});
  gl.Draw(list);
  EXPECT_FALSE(Near(AtWorld({1.0F, 1.0F, 0.0F}), kBackground)) << "the middle";
  EXPECT_TRUE(Near(AtWorld({1.45F, 1.45F, 0.0F}), kBackground)) << "the corner of its square";
}

TEST_F(GlRendererTest, MeshesAreInstancedOneDrawPerShape) {
  Unlit();
  for (int i = 0; i < 50; ++i) {
    list.meshes.push_back(
        Mesh(PrimitiveShape::Box, {0.1F * static_cast<float>(i), 0.0F, 0.0F}, glm::vec3{0.2F}, {1, 0, 0, 1}));
    list.meshes.push_back(
        Mesh(PrimitiveShape::Sphere, {0.1F * static_cast<float>(i), 2.0F, 0.0F}, glm::vec3{0.2F}, {0, 1, 0, 1}));
  }
  gl.Draw(list);
  EXPECT_EQ(gl.renderer.LastDrawCalls(), 2);
  EXPECT_TRUE(Near(AtWorld({4.9F, 0.0F, 0.0F}), {1, 0, 0})) << "the last box";
  EXPECT_TRUE(Near(AtWorld({4.9F, 2.0F, 0.0F}), {0, 1, 0})) << "the last sphere";
}

// ---- The canvas --------------------------------------------------------------

UiDraw Image(float x, float y, float w, float h, const glm::vec4& color, std::string sprite = "") {
  UiDraw ui;
  ui.kind = engine::UiKind::Image;
  ui.x = x;
  ui.y = y;
  ui.width = w;
  ui.height = h;
  ui.color = color;
  ui.sprite = std::move(sprite);
  return ui;
}

UiDraw Text(std::string text, float x, float y, float w, float h, float size) {
  UiDraw ui;
  ui.kind = engine::UiKind::Text;
  ui.x = x;
  ui.y = y;
  ui.width = w;
  ui.height = h;
  ui.color = {0.0F, 0.0F, 0.0F, 1.0F};
  ui.text = std::move(text);
  ui.fontSize = size;
  return ui;
}

// The bounding box of the pixels darker than `below` (sum of channels), and how many.
struct Ink {
  int count = 0;
  glm::ivec2 min{1 << 20};
  glm::ivec2 max{-1};
};

Ink InkIn(const Gl& gl, glm::ivec2 from, glm::ivec2 to, float below = 1.5F) {
  Ink ink;
  for (int y = std::max(from.y, 0); y < std::min(to.y, gl.Size().y); ++y)
    for (int x = std::max(from.x, 0); x < std::min(to.x, gl.Size().x); ++x)
      if (Brightness(gl.At({x, y})) < below) {
        ++ink.count;
        ink.min = glm::min(ink.min, glm::ivec2{x, y});
        ink.max = glm::max(ink.max, glm::ivec2{x, y});
      }
  return ink;
}

TEST_F(GlRendererTest, TextsAreDrawnCentredInTheirRectsAtTheSizeAsked) {
  list.hasCamera = false;
  list.clearColor = glm::vec3{1.0F};
  list.ui.push_back(Text("Level 1", 20.0F, 30.0F, 140.0F, 40.0F, 20.0F));
  list.ui.push_back(Text("Level 1", 10.0F, 150.0F, 160.0F, 80.0F, 40.0F));
  gl.Draw(list);

  const Ink small = InkIn(gl, {20, 30}, {160, 70});
  const Ink large = InkIn(gl, {10, 150}, {170, 230});
  ASSERT_GT(small.count, 20);
  ASSERT_GT(large.count, small.count * 3) << "twice the size, four times the ink";
  // Nothing drawn outside the two rects (4 pixels of margin for antialiasing).
  const int all = InkIn(gl, {0, 0}, gl.Size()).count;
  EXPECT_EQ(InkIn(gl, {16, 26}, {164, 74}).count + InkIn(gl, {6, 146}, {174, 234}).count, all);
  // The ink's middle is the rect's middle, give or take the shape of the letters.
  EXPECT_NEAR((small.min.x + small.max.x) / 2.0, 90.0, 3.0);
  EXPECT_NEAR((small.min.y + small.max.y) / 2.0, 50.0, 3.0);
  EXPECT_NEAR((large.min.x + large.max.x) / 2.0, 90.0, 3.0);
  EXPECT_NEAR((large.min.y + large.max.y) / 2.0, 190.0, 4.0);
  // The capital L stands about 0.73 of the size tall.
  EXPECT_NEAR(small.max.y - small.min.y + 1, 0.73 * 20.0, 2.5);
  EXPECT_NEAR(large.max.y - large.min.y + 1, 0.73 * 40.0, 2.5);
  EXPECT_EQ(gl.renderer.LastDrawCalls(), 1) << "the canvas is one draw";
}

// A high-density screen: the frame has two pixels for each point of the canvas,
// and a text is baked and placed at its size in pixels, not stretched.
TEST_F(GlRendererTest, OnAScreenOfTwoPixelsAPointATextIsDrawnCrispAndTwiceAsLargeInItsRect) {
  list.hasCamera = false;
  list.clearColor = glm::vec3{1.0F};
  list.screenSize = glm::vec2{kScreen} * 0.5F;
  list.ui.push_back(Text("Level 1", 5.0F, 15.0F, 80.0F, 20.0F, 20.0F));
  gl.Draw(list);
  const Ink ink = InkIn(gl, {0, 0}, gl.Size());
  ASSERT_GT(ink.count, 20);
  EXPECT_GE(ink.min.x, 8);
  EXPECT_LE(ink.max.x, 172);
  EXPECT_NEAR((ink.min.x + ink.max.x) / 2.0, 90.0, 3.0);
  EXPECT_NEAR((ink.min.y + ink.max.y) / 2.0, 50.0, 3.0);
  EXPECT_NEAR(ink.max.y - ink.min.y + 1, 0.73 * 40.0, 2.5);
  // Crisp, not a smaller text stretched: most of what the glyphs cover is solid.
  const int solid = InkIn(gl, {0, 0}, gl.Size(), 0.3F).count;
  const int touched = InkIn(gl, {0, 0}, gl.Size(), 2.7F).count;
  EXPECT_GT(2 * solid, touched) << solid << " solid of " << touched;
}

// White on white still reads by its shadow, which falls down and to the right.
TEST_F(GlRendererTest, ALightTextCastsADarkShadowSoItReadsOnALightGround) {
  list.hasCamera = false;
  list.clearColor = glm::vec3{1.0F};
  UiDraw white = Text("Level 1", 20.0F, 30.0F, 140.0F, 40.0F, 24.0F);
  white.color = {1.0F, 1.0F, 1.0F, 1.0F};
  list.ui.push_back(white);
  gl.Draw(list);
  const Ink shadow = InkIn(gl, {0, 0}, gl.Size(), 2.25F); // over half the shadow's cover, as the text below
  ASSERT_GT(shadow.count, 20) << "nothing to read";
  EXPECT_GE(shadow.min.x, 20);
  EXPECT_LE(shadow.max.x, 164);
  EXPECT_GT(Brightness(gl.At(glm::vec2{shadow.max} + 1.0F)), 2.9F) << "a soft shadow, not a smear";
  // The text itself lies over its shadow, up and to the left of it.
  list.clearColor = glm::vec3{0.0F};
  gl.Draw(list);
  const glm::ivec2 from{20, 30};
  Ink text;
  for (int y = from.y; y < 70; ++y)
    for (int x = from.x; x < 160; ++x)
      if (Brightness(gl.At({x, y})) > 1.5F) { // over half the glyph's cover
        text.min = glm::min(text.min, glm::ivec2{x, y});
        text.max = glm::max(text.max, glm::ivec2{x, y});
      }
  EXPECT_EQ(shadow.max - text.max, glm::ivec2{1}) << "one pixel down and right at 24 px";
}

// A large text new to the frame makes the font atlas rebuild after the small
// one above it was laid out: the small one still shows its own glyphs.
TEST_F(GlRendererTest, ATextLaidOutBeforeTheAtlasIsRebuiltInTheSameFrameStillReads) {
  list.hasCamera = false;
  list.clearColor = glm::vec3{1.0F};
  list.ui.push_back(Text("Level 1", 20.0F, 30.0F, 140.0F, 40.0F, 20.0F));
  gl.Draw(list);
  const Ink alone = InkIn(gl, {0, 0}, {180, 100});
  ASSERT_GT(alone.count, 20);
  list.ui.push_back(Text("W", 10.0F, 140.0F, 160.0F, 160.0F, 120.0F));
  gl.Draw(list);
  ASSERT_GT(InkIn(gl, {0, 120}, {180, 320}).count, alone.count) << "the large text is drawn";
  const Ink after = InkIn(gl, {0, 0}, {180, 100});
  EXPECT_EQ(after.count, alone.count);
  EXPECT_EQ(after.min, alone.min);
  EXPECT_EQ(after.max, alone.max);
}

TEST_F(GlRendererTest, ATextWiderThanItsRectBreaksBetweenWordsAndStaysInside) {
  list.hasCamera = false;
  list.clearColor = glm::vec3{1.0F};
  list.ui.push_back(Text("Serve every customer in time", 20.0F, 100.0F, 140.0F, 100.0F, 20.0F));
  gl.Draw(list);
  const int all = InkIn(gl, {0, 0}, gl.Size()).count;
  ASSERT_GT(all, 50);
  EXPECT_EQ(InkIn(gl, {18, 98}, {162, 202}).count, all);
}

// A 160 x 40 rect at (10, 20), filled in part.
struct FillCase {
  engine::UiFill method;
  float fill;
  std::vector<glm::vec2> shown;  // points of the rect that show
  std::vector<glm::vec2> hidden; // and points that are cut off
};

TEST_F(GlRendererTest, AFilledImageShowsOnlyItsShare) {
  const std::vector<FillCase> cases{
      {engine::UiFill::Horizontal, 0.25F, {{15, 40}, {45, 40}}, {{55, 40}, {160, 40}}},
      {engine::UiFill::Horizontal, 1.0F, {{15, 40}, {165, 40}}, {}},
      {engine::UiFill::Horizontal, 0.0F, {}, {{15, 40}, {90, 40}}},
      // Clockwise from twelve o'clock about the middle (90, 40).
      {engine::UiFill::Radial, 0.25F, {{120, 25}, {95, 22}}, {{60, 25}, {120, 55}, {60, 55}}},
      {engine::UiFill::Radial, 0.5F, {{120, 25}, {120, 55}}, {{60, 25}, {60, 55}}},
  };
  list.hasCamera = false;
  for (const FillCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.method == engine::UiFill::Radial ? "radial " : "horizontal ") << c.fill);
    UiDraw bar = Image(10.0F, 20.0F, 160.0F, 40.0F, {1, 0, 0, 1});
    bar.fill = c.fill;
    bar.fillMethod = c.method;
    list.ui = {bar};
    gl.Draw(list);
    for (const glm::vec2 p : c.shown) EXPECT_TRUE(Near(gl.At(p), {1, 0, 0})) << p.x << ", " << p.y;
    for (const glm::vec2 p : c.hidden) EXPECT_TRUE(Near(gl.At(p), kBackground)) << p.x << ", " << p.y;
  }
}

// Each look is drawn by a program of its own, one draw a run of one look; what
// lies over what must still follow the canvas's order across those runs.
TEST_F(GlRendererTest, EachLookKeepsItsShapeAndTheCanvasItsOrderAcrossLooks) {
  list.hasCamera = false;
  list.ui = {
      Image(10.0F, 20.0F, 160.0F, 40.0F, {1, 0, 0, 1}),             // plain: square corners
      Image(10.0F, 80.0F, 160.0F, 40.0F, {1, 1, 1, 1}, "bar_fill"), // a pill over
      Image(60.0F, 30.0F, 20.0F, 80.0F, {0, 0, 1, 1}),              // plain again, over both
      Image(10.0F, 160.0F, 160.0F, 100.0F, {1, 1, 1, 1}, "panel"),  // rounded corners
      Text("Hello", 10.0F, 160.0F, 160.0F, 100.0F, 40.0F),          // ink over the panel
  };
  gl.Draw(list);
  EXPECT_TRUE(Near(gl.At({11, 21}), {1, 0, 0})) << "a plain image fills its corner";
  EXPECT_TRUE(Near(gl.At({11, 81}), kBackground)) << "a bar's ends are round";
  const glm::vec3 bar = gl.At({120, 100});
  EXPECT_TRUE(bar.g > 0.6F && bar.r < 0.5F) << "the bar's own green";
  EXPECT_TRUE(Near(gl.At({70, 40}), {0, 0, 1})) << "over the plain red";
  EXPECT_TRUE(Near(gl.At({70, 100}), {0, 0, 1})) << "over the bar drawn before it";
  EXPECT_TRUE(Near(gl.At({11, 161}), kBackground)) << "a panel's corners are round";
  EXPECT_TRUE(Near(gl.At({30, 210}), {1, 1, 1}));
  EXPECT_GT(InkIn(gl, {10, 160}, {170, 260}).count, 100) << "the text over the panel";
  EXPECT_EQ(gl.renderer.LastDrawCalls(), 5);
}

TEST_F(GlRendererTest, APressedButtonIsDarkerThanAReleasedOne) {
  list.hasCamera = false;
  UiDraw released = Image(10.0F, 20.0F, 160.0F, 60.0F, {0.3F, 0.8F, 0.3F, 1.0F}, "button_next");
  UiDraw pressed = released;
  pressed.y = 120.0F;
  pressed.pressed = true;
  list.ui = {released, pressed};
  gl.Draw(list);
  const glm::vec3 up = gl.At({90, 50});
  const glm::vec3 down = gl.At({90, 150});
  ASSERT_FALSE(Near(up, kBackground));
  EXPECT_LT(Brightness(down), Brightness(up) * 0.85F);
}

TEST_F(GlRendererTest, TranslucentThingsBlendOverWhatIsBehindThem) {
  Unlit();
  list.meshes.push_back(Mesh(PrimitiveShape::Box, {0.0F, 0.0F, 1.0F}, glm::vec3{2.0F}, {1, 0, 0, 1}));
  // Listed near first: the glass nearer the camera is drawn last all the same.
  list.meshes.push_back(Mesh(PrimitiveShape::Box, {0.6F, 0.6F, -2.5F}, glm::vec3{0.6F}, {0, 1, 0, 0.5F}));
  list.meshes.push_back(Mesh(PrimitiveShape::Box, {0.0F, 0.0F, -1.0F}, glm::vec3{1.0F}, {0, 0, 1, 0.5F}));
  list.ui.push_back(Image(0.0F, 0.0F, 40.0F, 40.0F, {1, 1, 1, 0.5F}));
  gl.Draw(list);
  EXPECT_TRUE(Near(AtWorld({-0.3F, -0.3F, 0.0F}), {0.5F, 0.0F, 0.5F}, 0.03F)) << "the glass box over the red one";
  EXPECT_TRUE(Near(AtWorld({0.4F, 0.4F, 0.0F}), {0.25F, 0.5F, 0.25F}, 0.03F)) << "the near glass over the far one";
  EXPECT_TRUE(Near(gl.At({20, 20}), (kBackground + glm::vec3{1.0F}) * 0.5F, 0.03F))
      << "the canvas over the clear colour";
}

// ---- Set-up and screenshots ----------------------------------------------------

TEST(GlRendererSetup, AnOpenGlEsContextIsRefusedWithAReasonAndDrawsNothing) {
  Gl es({64, 64}, true);
  if (!es.Ready()) GTEST_SKIP() << "no OpenGL ES context here: " << es.error;
  std::string error;
  EXPECT_FALSE(es.renderer.Init(error));
  EXPECT_NE(error.find("3.3"), std::string::npos) << error;
  DrawList list;
  es.renderer.Draw(list, {64, 64});
  EXPECT_EQ(es.renderer.LastDrawCalls(), 0);
  std::vector<std::uint8_t> pixels;
  EXPECT_FALSE(es.renderer.ReadPixels({64, 64}, pixels));
}

// What the renderer's Init reports when a shader of its own does not build.
TEST_F(GlRendererTest, AShaderThatDoesNotBuildOrLinkIsRefusedWithTheDriversWords) {
  const char* vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const char* broken = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0) }\n";
  // Declared, called and never defined: each shader builds, the program does not link.
  const char* unmatched = "#version 330 core\nout vec4 c;\nvec4 Shade();\nvoid main() { c = Shade(); }\n";
  struct Case {
    const char* vertex;
    const char* fragment;
    const char* said; // empty: it builds
  };
  for (const Case& c : {Case{vertex, fragment, ""}, Case{broken, fragment, "the probe vertex shader does not build: "},
                        Case{vertex, broken, "the probe fragment shader does not build: "},
                        Case{vertex, unmatched, "the probe shaders do not link: "}}) {
    std::string why;
    const unsigned int program = engine::desktop::LinkProgram(c.vertex, c.fragment, "probe", why);
    if (*c.said == '\0') {
      EXPECT_NE(program, 0U) << why;
      continue;
    }
    EXPECT_EQ(program, 0U);
    EXPECT_THAT(why, ::testing::StartsWith(std::string("renderer: ") + c.said));
    EXPECT_GT(why.size(), std::string_view("renderer: ").size() + std::string_view(c.said).size() + 5)
        << "the driver's own words follow: " << why;
  }
}

TEST(Screenshot, AFrameIsWrittenAsAPngAndABadSizeOrFolderIsRefused) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("shoe-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::vector<std::uint8_t> rgba(4 * 3 * 4, 200);
  std::string error;
  ASSERT_TRUE(engine::desktop::WritePng(folder / "shot.png", {4, 3}, rgba, error)) << error;
  std::vector<char> head(8);
  std::ifstream(folder / "shot.png", std::ios::binary).read(head.data(), 8);
  EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");

  EXPECT_FALSE(engine::desktop::WritePng(folder / "short.png", {4, 4}, rgba, error));
  EXPECT_NE(error.find("short.png"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder / "short.png"));
  EXPECT_FALSE(engine::desktop::WritePng(folder / "none" / "shot.png", {4, 3}, rgba, error));
  EXPECT_NE(error.find("none"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

} // namespace

// ---- The game scene --------------------------------------------------------------

namespace game::testing {
namespace {

// The game scene, gathered and drawn at the headless screen's 720 x 1280.
class GameFrames : public GameTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl.Ready()) << gl.error;
    ASSERT_TRUE(gl.renderer.Init(error)) << error;
  }
  void Draw(const engine::DrawList& frame) { gl.Draw(frame); }
  void DrawScene() {
    engine::GatherDrawList(world, engine::screen::Size(), list);
    Draw(list);
  }

  // The pixels that change between the frame drawn last and `before`.
  struct Changed {
    std::vector<glm::ivec2> points;
    glm::ivec2 min{1 << 20};
    glm::ivec2 max{-1};
  };
  Changed ChangedFrom(const std::vector<std::uint8_t>& before) const {
    Changed changed;
    const int width = gl.Size().x;
    for (std::size_t i = 0; i + 3 < before.size(); i += 4)
      if (before[i] != gl.pixels[i] || before[i + 1] != gl.pixels[i + 1] || before[i + 2] != gl.pixels[i + 2]) {
        const glm::ivec2 p{static_cast<int>(i / 4) % width, static_cast<int>(i / 4) / width};
        changed.points.push_back(p);
        changed.min = glm::min(changed.min, p);
        changed.max = glm::max(changed.max, p);
      }
    return changed;
  }

  Gl gl{{engine::screen::kHeadlessWidth, engine::screen::kHeadlessHeight}};
  std::string error;
  engine::DrawList list;
};

TEST_F(GameFrames, TheHudTextsOfTheGatheredGameSceneAreDrawnInsideTheirRects) {
  StartLevel(2);
  Seconds(3.0); // the page's entrances have come in
  DrawScene();
  const std::vector<std::uint8_t> full = gl.pixels;
  int checked = 0;
  for (const char* path : {"Canvas/IngamePage/LevelText", "Canvas/IngamePage/TimerText",
                           "Canvas/IngamePage/CustomersText", "Canvas/IngamePage/CashBar/CashText"}) {
    SCOPED_TRACE(path);
    const std::string& text = At(path).GetComponent<engine::UIText>()->Text;
    const auto drawn = std::find_if(list.ui.begin(), list.ui.end(), [&](const engine::UiDraw& ui) {
      return ui.kind == engine::UiKind::Text && ui.text == text;
    });
    ASSERT_NE(drawn, list.ui.end()) << "'" << text << "' is not in the list";
    const engine::UIRect::Rect rect = At(path).GetComponent<engine::UIRect>()->ScreenRect(720.0F, 1280.0F);
    // The same frame without this one text: what changes is the text's own pixels.
    engine::DrawList without = list;
    without.ui.erase(without.ui.begin() + (drawn - list.ui.begin()));
    Draw(without);
    const Changed ink = ChangedFrom(full);
    ASSERT_GT(ink.points.size(), 20U) << "'" << text << "' drew nothing";
    const float top = 1280.0F - (rect.y + rect.height);
    EXPECT_GE(ink.min.x, rect.x - 2.0F);
    EXPECT_LE(ink.max.x, rect.x + rect.width + 2.0F);
    EXPECT_GE(ink.min.y, top - 2.0F);
    EXPECT_LE(ink.max.y, top + rect.height + 2.0F);
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

// The cash bar's green reaches as far across the drawn bar as the cash goes
// towards the target, read on a row clear of its text.
TEST_F(GameFrames, TheCashBarIsDrawnFilledInProportionToTheCash) {
  StartLevel(2); // a target of 300
  Seconds(3.0);
  const std::vector<CustomerScript*> customers = All<CustomerScript>();
  ASSERT_FALSE(customers.empty());
  const engine::UIRect::Rect rect =
      At("Canvas/IngamePage/CashBar").GetComponent<engine::UIRect>()->ScreenRect(720.0F, 1280.0F);
  const int row = static_cast<int>(1280.0F - (rect.y + rect.height) + rect.height * 0.5F);
  for (const float cash : {0.0F, 100.0F, 150.0F, 240.0F}) {
    SCOPED_TRACE(cash);
    customers.front()->changeMotionBlur(cash); // the payment's count-up step
    engine::GatherDrawList(world, engine::screen::Size(), list);
    std::erase_if(list.ui, [](const engine::UiDraw& ui) { return ui.kind == engine::UiKind::Text; });
    Draw(list);
    int last = -1;
    for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x) {
      const glm::vec3 c = gl.At({x, row});
      if (c.g > 0.6F && c.r < 0.5F && c.b < 0.5F) last = x;
    }
    if (cash == 0.0F) {
      EXPECT_EQ(last, -1) << "an empty bar shows no green";
    } else {
      EXPECT_NEAR(static_cast<float>(last + 1) - rect.x, cash / 300.0F * rect.width, 3.0F);
    }
  }
}

// The pause page's dim lies over the HUD and the shop, and its own buttons over the dim.
TEST_F(GameFrames, ThePausePageIsDrawnOverTheHud) {
  StartLevel(2);
  Seconds(3.0);
  DrawScene();
  const engine::UIRect::Rect timer =
      At("Canvas/IngamePage/TimerText").GetComponent<engine::UIRect>()->ScreenRect(720.0F, 1280.0F);
  const glm::vec2 beside{timer.x + 4.0F, 1280.0F - (timer.y + timer.height) + 4.0F}; // the wall behind the timer
  const glm::vec3 before = gl.At(beside);
  const engine::UIRect::Rect pause =
      At("Canvas/IngamePage/PauseButton").GetComponent<engine::UIRect>()->ScreenRect(720.0F, 1280.0F);
  const glm::vec2 ring{pause.x + pause.width * 0.2F, 1280.0F - (pause.y + pause.height * 0.5F)};
  const glm::vec3 blue = gl.At(ring);
  ASSERT_GT(blue.b, 0.7F) << "the pause button's blue";
  Click("Canvas/IngamePage/PauseButton");
  Seconds(1.0); // its entrances, on real time
  ASSERT_TRUE(ShownAt("Canvas/PausePage"));
  DrawScene();
  EXPECT_NEAR(Brightness(gl.At(beside)), Brightness(before) * 0.45F, 0.05F) << "dimmed by the page";
  EXPECT_LT(Brightness(gl.At(ring)), Brightness(blue) * 0.5F) << "the HUD lies under the dim";
  const engine::UIRect::Rect close =
      At("Canvas/PausePage/CloseButton").GetComponent<engine::UIRect>()->ScreenRect(720.0F, 1280.0F);
  const glm::vec3 red = gl.At({close.x + close.width * 0.5F, 1280.0F - (close.y + close.height * 0.5F) + 20.0F});
  EXPECT_TRUE(red.r > 0.7F && red.g < 0.4F) << "the close button, undimmed: " << red.r << ", " << red.g;
}

// Hides the object's meshes (and its children's) to find the pixels it is drawn
// on, picks the drawn pixel nearest their middle, and follows the main camera's
// ray through that pixel into physics.
TEST_F(GameFrames, ATapAtTheDrawnMiddleOfAShelfShoeOrAnOpenBoxReachesItThroughTheCameraRay) {
  StartLevel(2);
  Frames(2);
  std::vector<const engine::SceneObject*> targets;
  for (const ClickOnShoes* shoe : All<ClickOnShoes>())
    if (shoe->Object().ActiveInScene()) targets.push_back(&shoe->Object());
  for (const ClickOnBoxToPack* box : All<ClickOnBoxToPack>())
    if (box->Object().ActiveInScene()) targets.push_back(&box->Object());
  ASSERT_GE(targets.size(), 3U);
  const engine::Handle<engine::Camera> camera = engine::Camera::Main(world);
  ASSERT_TRUE(camera);

  DrawScene();
  const std::vector<std::uint8_t> full = gl.pixels;
  for (const engine::SceneObject* target : targets) {
    SCOPED_TRACE(target->Name());
    std::vector<engine::MeshRenderer*> meshes;
    Collect(const_cast<engine::SceneObject&>(*target), meshes);
    std::vector<engine::MeshRenderer*> shown;
    for (engine::MeshRenderer* mesh : meshes)
      if (mesh->Enabled() && mesh->Object().ActiveInScene()) shown.push_back(mesh);
    for (engine::MeshRenderer* mesh : shown) mesh->SetEnabled(false);
    DrawScene();
    for (engine::MeshRenderer* mesh : shown) mesh->SetEnabled(true);
    const Changed drawn = ChangedFrom(full);
    ASSERT_GT(drawn.points.size(), 30U) << "the target is not drawn";

    glm::vec2 middle{0.0F};
    for (const glm::ivec2 p : drawn.points) middle += glm::vec2{p};
    middle /= static_cast<float>(drawn.points.size());
    const glm::ivec2 pixel =
        *std::min_element(drawn.points.begin(), drawn.points.end(), [&](glm::ivec2 a, glm::ivec2 b) {
          return glm::distance(glm::vec2{a}, middle) < glm::distance(glm::vec2{b}, middle);
        });
    const glm::vec2 centre = glm::vec2{pixel} + 0.5F; // the pixel's own middle, in screen points
    const auto hit = stages.physics.Raycast(camera->ScreenToRay(centre));
    ASSERT_TRUE(hit) << "nothing under " << centre.x << ", " << centre.y;
    const engine::SceneObject* reached = &hit->collider->Object();
    while (reached != nullptr && reached != target) reached = reached->Parent();
    EXPECT_EQ(reached, target) << "the ray at " << centre.x << ", " << centre.y << " reached "
                               << hit->collider->Object().Name();
  }
}

} // namespace
} // namespace game::testing
