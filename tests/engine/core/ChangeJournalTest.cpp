// What the change journal lists between two reads: each object once, and only for
// the world it was opened on; and the world's tree version, which moves with every
// change to the tree, journal or none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ChangeJournal.h"
#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

bool Lists(const std::vector<SlotId>& ids, const SceneObject& object) {
  return std::count(ids.begin(), ids.end(), object.Slot()) == 1;
}

using ChangeJournalTest = EngineTest;

TEST_F(ChangeJournalTest, ListsEachChangedObjectOnceBetweenReads) {
  SceneObject& shop = world.CreateObject("Shop");
  SceneObject& shelf = world.CreateObject("Shelf", &shop);
  SceneObject& counter = world.CreateObject("Counter", &shop);
  SceneObject& till = world.CreateObject("Till", &counter);
  ChangeJournal journal;
  ASSERT_TRUE(journal.Open(world));
  ChangeJournal::Changes changes;
  journal.Read(changes);
  EXPECT_TRUE(changes.posed.empty() && changes.reshaped.empty() && !changes.roots) << "nothing before it opened";

  shelf.SetLocalPosition({1, 0, 0});
  shelf.SetLocalPosition({2, 0, 0});
  shelf.Rotate({0, 90, 0});
  counter.SetActive(false);
  journal.Read(changes);
  EXPECT_EQ(changes.posed.size(), 2U);
  EXPECT_TRUE(Lists(changes.posed, shelf) && Lists(changes.posed, counter));
  EXPECT_TRUE(changes.reshaped.empty());

  shelf.SetLocalScale({2, 2, 2});
  journal.Read(changes);
  EXPECT_TRUE(Lists(changes.posed, shelf)) << "listed again after a read";

  // Each change to a list of children names the parent whose list it is.
  world.CreateObject("Stool", &shop);
  till.SetName("Register");
  shelf.AddComponent<Probe>();
  journal.Read(changes);
  EXPECT_EQ(changes.reshaped.size(), 2U);
  EXPECT_TRUE(Lists(changes.reshaped, shop) && Lists(changes.reshaped, counter));
  EXPECT_FALSE(changes.roots);

  world.CreateObject("Door");
  world.Remove(till);
  Frames(1);
  journal.Read(changes);
  EXPECT_TRUE(changes.roots);
  EXPECT_TRUE(Lists(changes.reshaped, counter)) << "a removal, at the frame's end";
}

TEST_F(ChangeJournalTest, OneIsOpenAtATimeAndListsOnlyItsOwnWorld) {
  World other;
  SceneObject& elsewhere = other.CreateObject("Elsewhere");
  SceneObject& here = world.CreateObject("Here");
  ChangeJournal first;
  ChangeJournal second;
  ASSERT_TRUE(first.Open(world));
  EXPECT_FALSE(second.Open(world));
  elsewhere.SetLocalPosition({1, 0, 0});
  other.CreateObject("Elsewhere too");
  here.SetLocalPosition({1, 0, 0});
  ChangeJournal::Changes changes;
  first.Read(changes);
  EXPECT_EQ(changes.posed, std::vector<SlotId>{here.Slot()});
  EXPECT_FALSE(changes.roots);

  first.Close();
  here.SetLocalPosition({2, 0, 0});
  ASSERT_TRUE(second.Open(world));
  second.Read(changes);
  EXPECT_TRUE(changes.posed.empty()) << "a closed journal listed nothing, and an opening starts afresh";
  here.SetLocalPosition({3, 0, 0});
  second.Read(changes);
  EXPECT_EQ(changes.posed, std::vector<SlotId>{here.Slot()});
}

// Whatever was found in the tree by name or tag is known to be where it was while
// the version holds; a pose or a switch leaves it.
TEST_F(ChangeJournalTest, TheTreeVersionMovesWithEveryChangeToTheTreeAndNoOther) {
  SceneObject& shop = world.CreateObject("Shop");
  SceneObject& shelf = world.CreateObject("Shelf", &shop);
  SceneObject& counter = world.CreateObject("Counter", &shop);
  struct Case {
    std::string change;
    std::function<void()> make;
    bool moves;
  };
  const std::vector<Case> cases = {
      {"an object made", [&] { world.CreateObject("Stool", &shop); }, true},
      {"a root made", [&] { world.CreateObject("Door"); }, true},
      {"a rename", [&] { shelf.SetName("Rack"); }, true},
      {"a new tag", [&] { shelf.SetTag("Customer"); }, true},
      {"a new parent", [&] { shelf.SetParent(&counter); }, true},
      {"a component added", [&] { counter.AddComponent<Probe>(); }, true},
      {"a removal, at the frame's end", [&] { world.Remove(counter); Frames(1); }, true},
      {"a pose", [&] { shop.SetLocalPosition({1, 2, 3}); }, false},
      {"a switch", [&] { shop.SetActive(false); }, false},
      {"a frame", [&] { Frames(1); }, false},
  };
  for (const Case& each : cases) {
    const std::uint64_t before = world.TreeVersion();
    each.make();
    EXPECT_EQ(world.TreeVersion() != before, each.moves) << each.change;
  }
}

} // namespace
} // namespace engine::testing
