/*
 * Checks which camera `Camera::Main` picks in a world. The fixture builds cameras carrying the
 * main tag and turns the pick into a name, so a test changes the world and then compares that
 * name. The pick is worked out from the world as it stands: tag, enabled and active state, place
 * in the scene tree and removal each change the next answer. The last test brings the camera in
 * through scene text instead and checks that its fields arrive with it.
 */
#include <gmock/gmock.h>

#include "engine/content/SceneBuilder.h"
#include "engine/content/SceneReader.h"
#include "tests/engine/camera/CameraFixture.h"

namespace engine::testing {
namespace {

class MainCamera : public CameraTest {
protected:
  Camera& Tagged(const char* name, SceneObject* parent = nullptr) {
    Camera& camera = MakeCamera(name, {}, {}, parent);
    camera.Object().SetTag(std::string(Camera::kMainTag));
    return camera;
  }
  // Gives "none" when there is no main camera, so both outcomes compare as text; no camera in
  // these tests may take that name.
  const char* MainName() const {
    const Handle<Camera> main = Camera::Main(world);
    return main ? main->Object().Name().c_str() : "none";
  }
};

TEST_F(MainCamera, IsTheTaggedActiveCameraAndNoneWithoutOne) {
  EXPECT_STREQ(MainName(), "none");
  MakeCamera("Untagged", {});
  EXPECT_STREQ(MainName(), "none");
  // The tag alone is not enough: the object must also carry a camera.
  SceneObject& tagOnly = world.CreateObject("TagWithoutCamera");
  tagOnly.SetTag(std::string(Camera::kMainTag));
  EXPECT_STREQ(MainName(), "none");
  Tagged("Shop");
  EXPECT_STREQ(MainName(), "Shop");
}

TEST_F(MainCamera, IsTheFirstInSceneOrderNotTheFirstMade) {
  // Both roots exist before any camera, so the order of the roots and the order in which cameras
  // are made can disagree.
  SceneObject& first = world.CreateObject("First");
  SceneObject& second = world.CreateObject("Second");
  Tagged("Late", &second);
  EXPECT_STREQ(MainName(), "Late");
  // Made later, but under an earlier root: it comes first.
  Tagged("Early", &first);
  EXPECT_STREQ(MainName(), "Early");
  // A parent comes before its own children.
  Camera& onFirst = first.AddComponent<Camera>();
  first.SetTag(std::string(Camera::kMainTag));
  EXPECT_EQ(Camera::Main(world), Handle<Camera>(onFirst));
  // Of two cameras on one object, the first added.
  first.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), Handle<Camera>(onFirst));
}

TEST_F(MainCamera, GivesWayWhenItsCameraIsRemovedSwitchedOffOrRetagged) {
  Camera& shop = Tagged("Shop");
  Tagged("Spare");
  // Taken while Shop is the main camera, to show at the end that a handle empties once its object
  // is removed.
  const Handle<Camera> held = Camera::Main(world);
  ASSERT_STREQ(MainName(), "Shop");

  // Each switch is undone before the next, and Shop wins again each time because its place ahead
  // of Spare never changed.
  shop.SetEnabled(false);
  EXPECT_STREQ(MainName(), "Spare");
  shop.SetEnabled(true);
  EXPECT_STREQ(MainName(), "Shop");

  shop.Object().SetActive(false);
  EXPECT_STREQ(MainName(), "Spare");
  shop.Object().SetActive(true);
  EXPECT_STREQ(MainName(), "Shop");

  shop.Object().SetTag("Untagged");
  EXPECT_STREQ(MainName(), "Spare");
  shop.Object().SetTag(std::string(Camera::kMainTag));

  // Removal comes last, as it cannot be undone.
  world.Remove(shop.Object());
  Frames(1);
  EXPECT_TRUE(held.IsNone());
  EXPECT_STREQ(MainName(), "Spare");
}

TEST_F(MainCamera, BelongsToItsOwnWorld) {
  World other;
  SceneObject& elsewhere = other.CreateObject("Elsewhere");
  elsewhere.SetTag(std::string(Camera::kMainTag));
  elsewhere.AddComponent<Camera>();
  EXPECT_STREQ(MainName(), "none");
  Tagged("Here");
  EXPECT_STREQ(MainName(), "Here");
  EXPECT_EQ(Camera::Main(other)->Object().Name(), "Elsewhere");
}

TEST_F(MainCamera, ComesFromASceneFileWithItsSettings) {
  // The untagged camera stands first, so file order alone would pick the wrong one.
  constexpr const char* kScene = R"({
    "objects": [
      { "name": "Overview", "components": [ { "type": "Camera" } ] },
      { "name": "Main Camera", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0],
        "components": [ { "type": "Camera", "fields": { "Orthographic": true, "OrthographicSize": 4,
                          "FieldOfView": 35, "NearClipPlane": 0.5, "FarClipPlane": 80 } } ] }
    ]
  })";
  // The scene names no template, so the callback that finds them only has to refuse.
  const content::ReadResult read = content::ReadSceneText(kScene, "Shop.json", content::FileKind::Scene,
                                                          [](std::string_view, std::string& error) -> TemplateRef {
                                                            error = "no templates here";
                                                            return nullptr;
                                                          });
  ASSERT_NE(read.document, nullptr) << read.error;
  content::Build(world, *read.document);

  const Handle<Camera> main = Camera::Main(world);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->Object().Name(), "Main Camera");
  EXPECT_TRUE(main->Orthographic);
  EXPECT_FLOAT_EQ(main->OrthographicSize, 4.0F);
  EXPECT_FLOAT_EQ(main->FieldOfView, 35.0F);
  EXPECT_FLOAT_EQ(main->NearClipPlane, 0.5F);
  EXPECT_FLOAT_EQ(main->FarClipPlane, 80.0F);
  // Looking straight down from 10 up, the top of the screen is +z.
  EXPECT_TRUE(Near(main->ScreenToWorld({360, 0}, 10), {0, 0, 4}));
  EXPECT_THAT(log.Texts(), ::testing::IsEmpty());
}

} // namespace
} // namespace engine::testing
