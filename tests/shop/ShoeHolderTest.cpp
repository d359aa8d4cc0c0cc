/*
 * Runs the shoe_holder functions on a shelf with three hidden children and checks which child an
 * index reaches, and what is logged when the index or the holder is no good. A complaint is logged
 * once per caller and index, so the fixture clears that memory before and after each test;
 * otherwise one test's report would silence the same report in the next.
 */
#include "shop/ShoeHolder.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace game {
namespace {

class ShoeHolderTest : public ::testing::Test {
protected:
  ShoeHolderTest() {
    shoe_holder::ForgetReported();
    for (const char* name : {"Red", "Blue", "Green"}) world.CreateObject(name, &holder).SetActive(false);
  }
  ~ShoeHolderTest() override { shoe_holder::ForgetReported(); }

  bool Shown(std::size_t child) const { return holder.Child(child).ActiveSelf(); }

  engine::CaptureSink log;
  engine::World world;
  // Members are built in declaration order, so the world exists before this object is made in it,
  // and the constructor body can already add children to it.
  engine::SceneObject& holder = world.CreateObject("Shelf");
};

TEST_F(ShoeHolderTest, ShoeIndexKIsChildKMinusOneAndOthersStayAsTheyAre) {
  holder.Child(0).SetActive(true);
  shoe_holder::Show(&holder, 3, "Test.Holder");
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_TRUE(Shown(2));
  EXPECT_EQ(shoe_holder::Model(&holder, 2, "Test.Holder"), &holder.Child(1));

  shoe_holder::Hide(&holder, 1, "Test.Holder");
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(Shown(2));
  EXPECT_EQ(shoe_holder::ShownIndex(&holder), 3);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ShoeHolderTest, HideAllHidesEveryModel) {
  for (std::size_t i = 0; i < holder.ChildCount(); ++i) holder.Child(i).SetActive(true);
  shoe_holder::HideAll(&holder, "Test.Holder");
  EXPECT_EQ(shoe_holder::ShownIndex(&holder), 0);
}

TEST_F(ShoeHolderTest, AnIndexOutsideTheHolderIsLoggedOnceWithItsNamesAndSkipped) {
  struct Case {
    std::int32_t index;
    const char* line;
  };
  const Case cases[] = {
      {0, "shop: Test.Holder 'Shelf' has no model for shoe 0 (3 models); skipped"},
      {4, "shop: Test.Holder 'Shelf' has no model for shoe 4 (3 models); skipped"},
      {-1, "shop: Test.Holder 'Shelf' has no model for shoe -1 (3 models); skipped"},
  };
  // Show, Hide and Model meet the same bad index and leave one line between them. The index
  // differs from case to case, so clearing the captured log is enough here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    log.Clear();
    shoe_holder::Show(&holder, c.index, "Test.Holder");
    shoe_holder::Hide(&holder, c.index, "Test.Holder");
    EXPECT_EQ(shoe_holder::Model(&holder, c.index, "Test.Holder"), nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.line});
    EXPECT_EQ(shoe_holder::ShownIndex(&holder), 0);
  }
  // Another caller meeting the same index is told of too.
  log.Clear();
  shoe_holder::Show(&holder, 4, "Other.Holder");
  EXPECT_EQ(log.Texts(),
            std::vector<std::string>{"shop: Other.Holder 'Shelf' has no model for shoe 4 (3 models); skipped"});
}

TEST_F(ShoeHolderTest, AMissingHolderIsLoggedOnceAndSkipped) {
  // The line for a missing holder names no index, so these three calls share a single report.
  shoe_holder::Show(nullptr, 1, "Test.Holder");
  shoe_holder::HideAll(nullptr, "Test.Holder");
  shoe_holder::Hide(nullptr, 1, "Test.Holder");
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"shop: Test.Holder is not set; skipped"});
  EXPECT_EQ(shoe_holder::ShownIndex(nullptr), 0);
}

} // namespace
} // namespace game
