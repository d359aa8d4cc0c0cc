// Its own test program: bench/AllocationCounter.cpp replaces the global operator
// new for the whole binary, so nothing else is linked beside it.

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "engine/camera/Camera.h"
#include "engine/nav/NavAgent.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// The list is a member, so the test's three gathers fill the same storage. No frame runs between
// them, so each gather walks the same objects, and memory kept from the first one must be enough
// for the later two.
class GatherAllocations : public EngineTest {
protected:
  // A small shop: a camera, meshes, walkers, a particle burst, and a page whose
  // texts and sprite names are too long for a string's own buffer.
  GatherAllocations() {
    SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(std::string(Camera::kMainTag));
    eye.AddComponent<Camera>();
    for (int i = 0; i < 20; ++i) {
      SceneObject& shelf = world.CreateObject("Shelf");
      shelf.AddComponent<MeshRenderer>();
      world.CreateObject("Shoe", &shelf).AddComponent<MeshRenderer>().Shape = PrimitiveShape::Capsule;
    }
    for (int i = 0; i < 5; ++i) world.CreateObject("Customer").AddComponent<NavAgent>();
    auto& burst = world.CreateObject("Burst").AddComponent<ParticleSystem>();
    // An endless lifetime keeps the burst at the 50 particles emitted, whatever the age of the
    // world.
    burst.SetStartLifetime(std::numeric_limits<float>::infinity());
    burst.Emit(50);
    SceneObject& page = world.CreateObject("Page");
    page.AddComponent<UIRect>().Size = {720.0F, 1280.0F, 0.0F};
    page.AddComponent<UIImage>().Sprite = "a backdrop sprite with a long name";
    for (int i = 0; i < 6; ++i) {
      SceneObject& element = world.CreateObject("Element", &page);
      element.AddComponent<UIRect>();
      element.AddComponent<UIImage>().Sprite = "a button sprite with a long name";
      element.AddComponent<UIButton>();
      element.AddComponent<UIText>().Text = "a label longer than a short string";
    }
    world.CreateObject("Coin").AddComponent<UIImage>().Sprite = "a coin sprite with a long name";
    // Six objects share this name. The test looks for the changed text at `list.ui[2]`, so the
    // object found here has to be the first of the six.
    label = world.Find("Element")->GetComponent<UIText>();
  }

  UIText* label = nullptr;
  DrawList list;
};

TEST_F(GatherAllocations, ASecondGatherOfAFrameAllocatesNothingNorDoesAChangedTextOfTheSameLength) {
  const glm::vec2 screen{1080.0F, 1920.0F};
  // This gather may allocate: it grows the list to its full size before the counting starts.
  GatherDrawList(world, screen, list);
  // 20 shelves and 20 shoes give 40 meshes, the 5 walkers 5 shadows and the burst 50 sprites. The
  // 14 entries of `ui` are the backdrop, an image and a text for each of 6 elements, and the coin;
  // a button adds none.
  ASSERT_EQ(list.meshes.size(), 40U);
  ASSERT_EQ(list.shadows.size(), 5U);
  ASSERT_EQ(list.sprites.size(), 50U);
  ASSERT_EQ(list.ui.size(), 14U);

  const std::uint64_t before = bench::AllocationCount();
  GatherDrawList(world, screen, list);
  EXPECT_EQ(bench::AllocationCount() - before, 0U) << "an unchanged frame";

  // The old and the new text both have 34 characters, so the copy held by the list fits where the
  // old one was.
  label->SetText("a label of the same length as then");
  const std::uint64_t changed = bench::AllocationCount() - before; // the new text's own memory
  GatherDrawList(world, screen, list);
  EXPECT_EQ(bench::AllocationCount() - before, changed) << "a text that changed but grew no longer";
  // Entry 0 is the backdrop, 1 the first element's image and 2 its text.
  EXPECT_EQ(list.ui[2].text, "a label of the same length as then");
}

} // namespace
} // namespace engine::testing
