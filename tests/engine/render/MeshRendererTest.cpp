/*
 * Checks how a mesh renderer gets its values, from scene text and from fields set in code, and
 * what it does with values it can't draw. The fixture wraps a snippet of fields in a whole scene,
 * reads it and builds it into the world, so the tests go through the same reader and builder and
 * see either a finished object or an error message. The last test skips the text and fills the
 * fields of a switched-off object, because the values are checked as the object goes on. Loops
 * that reuse a name remove the old object and run a frame before the next round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneReader.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

class MeshRenderers : public EngineTest {
protected:
  // Reads `fields` as the MeshRenderer of an object "Crate" in a file "Shop.json";
  // builds it when the file is good, and returns the reader's message otherwise.
  std::string Load(const std::string& fields) {
    // The doubled braces are fmt's way to write one brace. `fields` goes in as an argument, so its
    // own braces need no doubling.
    const std::string text = fmt::format(
        R"({{"objects": [{{"name": "Shop", "children": [{{"name": "Crate", "components": [{{"type": "MeshRenderer", "fields": {}}}]}}]}}]}})",
        fields);
    // The reader asks this callback for templates. The scenes here name none, so it answers with
    // an error and an empty reference.
    const content::ReadResult read =
        content::ReadSceneText(text, "Shop.json", content::FileKind::Scene, [](std::string_view, std::string& error) {
          error = "no templates here";
          return TemplateRef{};
        });
    // A refused text has no document, so the world stays as it was and the message is the sole
    // result.
    if (read.document) content::Build(world, *read.document);
    return read.error;
  }
  // Both results are dereferenced unchecked, so call this only after a `Load` that returned an
  // empty message.
  MeshRenderer& Crate() const { return *world.Find("Crate")->GetComponent<MeshRenderer>(); }
};

TEST_F(MeshRenderers, EveryShapeNameReadsAsItsShape) {
  const struct {
    const char* name;
    PrimitiveShape shape;
  } cases[] = {{"Box", PrimitiveShape::Box},           {"RoundedBox", PrimitiveShape::RoundedBox},
               {"Cylinder", PrimitiveShape::Cylinder}, {"Sphere", PrimitiveShape::Sphere},
               {"Capsule", PrimitiveShape::Capsule},   {"Plane", PrimitiveShape::Plane},
               {"Cone", PrimitiveShape::Cone}};
  // Each name is followed both ways, from text to shape and from shape back to text, so the two
  // directions can't drift apart.
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    ASSERT_EQ(Load(fmt::format(R"({{"Shape": "{}"}})", each.name)), "");
    EXPECT_EQ(world.Find("Shop")->ChildCount(), 1U);
    EXPECT_EQ(Crate().Shape, each.shape);
    EXPECT_EQ(MeshRenderer::NameOf(each.shape), each.name);
    // The next round loads a "Shop" and a "Crate" again. The old pair has to be gone by then, or
    // the lookups by name could return it.
    world.Remove(*world.Find("Shop"));
    Frames(1);
  }
}

TEST_F(MeshRenderers, TheFileSetsColourAlphaSizeAndTheSwitch) {
  ASSERT_EQ(Load(R"({"Shape": "Cone", "Color": [0.2, 0.4, 0.6], "Alpha": 0.5, "Size": [1, 2, 0], "Enabled": false})"),
            "");
  const MeshRenderer& crate = Crate();
  EXPECT_TRUE(Near(crate.Color, {0.2F, 0.4F, 0.6F}));
  EXPECT_FLOAT_EQ(crate.Rgba().a, 0.5F);
  // A depth of 0 is a legal size and comes through unchanged.
  EXPECT_TRUE(Near(crate.Size, {1.0F, 2.0F, 0.0F}));
  EXPECT_FALSE(crate.Enabled());
  // The switch in the file belongs to the component: the renderer is inactive while its object
  // stays active in the scene.
  EXPECT_FALSE(crate.IsActive());
  EXPECT_TRUE(world.Find("Crate")->ActiveInScene());
  // The streamed part is evaluated only when the check fails, so `front()` isn't reached on an
  // empty log.
  EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();
}

TEST_F(MeshRenderers, WhatTheFileLeavesOutIsAnEnabledWhiteUnitBox) {
  ASSERT_EQ(Load("{}"), "");
  const MeshRenderer& crate = Crate();
  EXPECT_EQ(crate.Shape, PrimitiveShape::Box);
  // Compared exactly, since the defaults are plain ones that no arithmetic has touched.
  EXPECT_EQ(crate.Rgba(), glm::vec4(1.0F));
  EXPECT_TRUE(Near(crate.Size, glm::vec3(1.0F)));
  EXPECT_TRUE(crate.Enabled());
  EXPECT_TRUE(crate.IsActive());
}

TEST_F(MeshRenderers, AnUnknownShapeIsRefusedNamingFileObjectAndField) {
  EXPECT_EQ(Load(R"({"Shape": "Pyramid"})"),
            "Shop.json: object 'Shop/Crate': MeshRenderer.Shape: unknown value \"Pyramid\" (known: \"Box\", "
            "\"RoundedBox\", \"Cylinder\", \"Sphere\", \"Capsule\", \"Plane\", \"Cone\")");
  // One bad field refuses the whole file: not even the parent "Shop" was built.
  EXPECT_EQ(world.RootCount(), 0U);
  // Names are matched exactly, as every other name in a scene file is.
  EXPECT_NE(Load(R"({"Shape": "box"})"), "");
  EXPECT_NE(Load(R"({"Shape": 3})"), "");
}

// Only the faulty part is replaced. A colour part or alpha is clamped to 0..1, and one that is not
// a number becomes 1. A size that is negative, endless or not a number becomes 1 on that axis
// alone: {2, 3, -1} ends as {2, 3, 1}, while the 0 in {inf, 3, 0} stays.
TEST_F(MeshRenderers, ImpossibleColoursAndSizesAreSaidWithTheObjectAndMadeSafe) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    glm::vec3 color;
    float alpha;
    glm::vec3 size;
    glm::vec3 safeColor;
    float safeAlpha;
    glm::vec3 safeSize;
    const char* message;
  } cases[] = {
      {"a part above 1", {1.5F, 0.5F, 0.0F}, 1.0F, {1, 1, 1}, {1.0F, 0.5F, 0.0F}, 1.0F, {1, 1, 1}, "colour part"},
      {"a negative part", {0.5F, -0.25F, 0.5F}, 1.0F, {1, 1, 1}, {0.5F, 0.0F, 0.5F}, 1.0F, {1, 1, 1}, "colour part"},
      {"a NaN blue", {0.5F, 0.5F, nan}, 1.0F, {1, 1, 1}, {0.5F, 0.5F, 1.0F}, 1.0F, {1, 1, 1}, "colour part"},
      {"an alpha above 1", {1, 1, 1}, 2.0F, {1, 1, 1}, {1, 1, 1}, 1.0F, {1, 1, 1}, "colour part"},
      {"a NaN alpha", {1, 1, 1}, nan, {1, 1, 1}, {1, 1, 1}, 1.0F, {1, 1, 1}, "colour part"},
      {"a negative depth", {1, 1, 1}, 1.0F, {2, 3, -1}, {1, 1, 1}, 1.0F, {2, 3, 1}, "size"},
      {"an endless width", {1, 1, 1}, 1.0F, {inf, 3, 0}, {1, 1, 1}, 1.0F, {1, 3, 0}, "size"},
      {"a NaN height", {1, 1, 1}, 1.0F, {2, nan, 4}, {1, 1, 1}, 1.0F, {2, 1, 4}, "size"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    log.Clear();
    SceneObject& object = world.CreateObject("Crate");
    // The fields are set while the object is off, so the renderer meets them all together when it
    // is switched on, and reports once.
    object.SetActive(false);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.Color = each.color;
    renderer.Alpha = each.alpha;
    renderer.Size = each.size;
    object.SetActive(true);
    EXPECT_TRUE(Near(renderer.Color, each.safeColor));
    EXPECT_FLOAT_EQ(renderer.Alpha, each.safeAlpha);
    EXPECT_TRUE(Near(renderer.Size, each.safeSize));
    // Has to stop the test on failure, because the next lines index the first entry.
    ASSERT_EQ(log.Lines().size(), 1U);
    EXPECT_NE(log.Lines()[0].text.find("render: the mesh renderer of 'Crate' has a "), std::string::npos)
        << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find(each.message), std::string::npos) << log.Lines()[0].text;
    world.Remove(object);
    Frames(1);
  }
}

} // namespace
} // namespace engine::testing
