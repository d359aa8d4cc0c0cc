#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "tests/engine/EngineFixture.h"

namespace engine::testing {
namespace {

// Every walk the world makes over objects, and what a step may do to the tree
// while the walk is under way. Each coin of a shelf makes the change once, in the
// step under test; whatever the change, every coin still under the walk takes the
// step once and the tree ends consistent.
enum class Step { Create, Activate, Deactivate, Remove, Frame, AfterFrame };
enum class Change {
  LeaveForTheRoot,
  LeaveForASwitchedOffObject,
  RemoveTheNextSibling,
  MoveTheNextSiblingToTheRoot,
  MoveTheNextSiblingUnderASwitchedOffObject,
  MakeASibling,
  AdoptAStray, // brings an object from elsewhere under the coin's parent
  SwitchItselfOff,
  FlipTheParent, // switches the shelf off, or back on while it goes off
};

const char* NameOf(Step step) {
  switch (step) {
  case Step::Create:
    return "create";
  case Step::Activate:
    return "activate";
  case Step::Deactivate:
    return "deactivate";
  case Step::Remove:
    return "remove";
  case Step::Frame:
    return "frame";
  case Step::AfterFrame:
    return "after";
  }
  return "?";
}

const char* NameOf(Change change) {
  switch (change) {
  case Change::LeaveForTheRoot:
    return "LeaveForTheRoot";
  case Change::LeaveForASwitchedOffObject:
    return "LeaveForASwitchedOffObject";
  case Change::RemoveTheNextSibling:
    return "RemoveTheNextSibling";
  case Change::MoveTheNextSiblingToTheRoot:
    return "MoveTheNextSiblingToTheRoot";
  case Change::MoveTheNextSiblingUnderASwitchedOffObject:
    return "MoveTheNextSiblingUnderASwitchedOffObject";
  case Change::MakeASibling:
    return "MakeASibling";
  case Change::AdoptAStray:
    return "AdoptAStray";
  case Change::SwitchItselfOff:
    return "SwitchItselfOff";
  case Change::FlipTheParent:
    return "FlipTheParent";
  }
  return "?";
}

SceneObject* NextSibling(const SceneObject& object) {
  const SceneObject* parent = object.Parent();
  const World& world = object.GetWorld();
  const std::size_t count = parent != nullptr ? parent->ChildCount() : world.RootCount();
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const SceneObject& at = parent != nullptr ? parent->Child(i) : world.Root(i);
    if (&at == &object) return parent != nullptr ? &parent->Child(i + 1) : &world.Root(i + 1);
  }
  return nullptr;
}

// Writes each step as "name:step", and once armed makes its change in one step.
class Restless : public Component {
public:
  Restless(std::string label, Step step, Change change, Handle<SceneObject> offside, Handle<SceneObject> stray = {})
      : name(std::move(label)), at_(step), change_(change), offside_(offside), stray_(stray) {}

  void OnCreate() override { Take(Step::Create); }
  void OnActivate() override { Take(Step::Activate); }
  void OnDeactivate() override { Take(Step::Deactivate); }
  void OnRemove() override { Take(Step::Remove); }
  void OnFrame() override { Take(Step::Frame); }
  void OnAfterFrame() override { Take(Step::AfterFrame); }

  std::string name;
  bool armed = false;

private:
  void Take(Step step) {
    Journal().push_back(name + ":" + NameOf(step));
    if (!armed || step != at_ || acted_) return;
    acted_ = true;
    SceneObject& self = Object();
    SceneObject* next = NextSibling(self);
    switch (change_) {
    case Change::LeaveForTheRoot:
      self.SetParent(nullptr);
      break;
    case Change::LeaveForASwitchedOffObject:
      self.SetParent(offside_.Get());
      break;
    case Change::RemoveTheNextSibling:
      if (next != nullptr) GetWorld().Remove(*next);
      break;
    case Change::MoveTheNextSiblingToTheRoot:
      if (next != nullptr) next->SetParent(nullptr);
      break;
    case Change::MoveTheNextSiblingUnderASwitchedOffObject:
      if (next != nullptr) next->SetParent(offside_.Get());
      break;
    case Change::MakeASibling:
      GetWorld()
          .CreateObject(name + ".twin", self.Parent())
          .AddComponent<Restless>(name + ".twin", at_, change_, offside_);
      break;
    case Change::AdoptAStray:
      if (SceneObject* stray = stray_.Get()) stray->SetParent(self.Parent());
      break;
    case Change::SwitchItselfOff:
      self.SetActive(false);
      break;
    case Change::FlipTheParent:
      if (SceneObject* parent = self.Parent()) parent->SetActive(!parent->ActiveSelf());
      break;
    }
  }

  Step at_;
  Change change_;
  Handle<SceneObject> offside_;
  Handle<SceneObject> stray_;
  bool acted_ = false;
};

// How often the journal has `entry`, from its `from`th line on.
int Count(const std::string& entry, std::size_t from = 0) {
  const auto begin = Journal().begin() + static_cast<std::ptrdiff_t>(from);
  return static_cast<int>(std::count(begin, Journal().end(), entry));
}

// Where the journal leaves a component: switched on, off, or removed.
std::string LastState(const std::string& name) {
  std::string state = "never created";
  for (const std::string& entry : Journal()) {
    if (entry == name + ":activate") state = "on";
    if (entry == name + ":deactivate") state = "off";
    if (entry == name + ":remove") state = "removed";
  }
  return state;
}

// Each component's steps, read from the journal, come in a lawful order: created
// once and first, switched on and off by turns, removed once, when off, and last.
void ExpectLawfulLives() {
  std::map<std::string, std::string> state; // name: "created", "on", "off", "removed"
  for (const std::string& entry : Journal()) {
    const std::size_t colon = entry.rfind(':');
    const std::string name = entry.substr(0, colon);
    const std::string step = entry.substr(colon + 1);
    std::string& now = state[name];
    SCOPED_TRACE(entry);
    EXPECT_NE(now, "removed") << "a step after removal";
    if (step == "create") {
      EXPECT_EQ(now, "");
      now = "created";
    } else if (step == "activate") {
      EXPECT_TRUE(now == "created" || now == "off") << now;
      now = "on";
    } else if (step == "deactivate") {
      EXPECT_EQ(now, "on");
      now = "off";
    } else if (step == "remove") {
      EXPECT_TRUE(now == "created" || now == "off") << now;
      now = "removed";
    } else {
      EXPECT_EQ(now, "on") << "a per-frame step while off";
    }
  }
}

// Every live object reads active exactly when its switch and its parent say so;
// every component on it is live, had its creation step, and is active exactly
// when it is enabled on an active object. Nothing removed is left in the tree.
void ExpectConsistent(const SceneObject& object) {
  SCOPED_TRACE(object.Name());
  const bool parentOn = object.Parent() == nullptr || object.Parent()->ActiveInScene();
  EXPECT_EQ(object.ActiveInScene(), object.ActiveSelf() && parentOn);
  EXPECT_EQ(HandleTable::Global().Resolve(object.Slot()), static_cast<const void*>(&object)) << "a removed object";
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    Component& component = object.ComponentAt(i);
    EXPECT_EQ(HandleTable::Global().Resolve(component.Slot()), static_cast<void*>(&component)) << "a removed component";
    EXPECT_EQ(component.IsActive(), component.Enabled() && object.ActiveInScene());
    if (const auto* restless = dynamic_cast<const Restless*>(&component)) {
      EXPECT_LE(Count(restless->name + ":create"), 1);
      if (restless->IsActive()) {
        EXPECT_EQ(Count(restless->name + ":create"), 1) << "active without its creation step";
      }
      EXPECT_EQ(LastState(restless->name) == "on", restless->IsActive()) << LastState(restless->name);
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) ExpectConsistent(object.Child(i));
}

class Walks : public EngineTest, public ::testing::WithParamInterface<std::tuple<Step, Change>> {
protected:
  Step step = std::get<0>(GetParam());
  Change change = std::get<1>(GetParam());
  Handle<SceneObject> offside = [this] {
    SceneObject& off = world.CreateObject("Offside");
    off.SetActive(false);
    return Handle<SceneObject>(off);
  }();
  Handle<SceneObject> stray = [this] {
    SceneObject& object = world.CreateObject("Stray");
    object.AddComponent<Restless>("stray", step, change, offside);
    return Handle<SceneObject>(object);
  }();

  SceneObject& BuildShelf(World& w, bool armed) const {
    SceneObject& shelf = w.CreateObject("Shelf");
    for (int i = 0; i < 3; ++i) {
      const std::string name = "coin" + std::to_string(i);
      SceneObject& coin = w.CreateObject(name, &shelf);
      coin.AddComponent<Restless>(name, step, change, offside, stray).armed = armed;
      // A second component and a child, still to be walked when the first has
      // moved the coin or switched it.
      coin.AddComponent<Restless>(name + ".rim", step, change, offside);
      w.CreateObject(name + ".glint", &coin).AddComponent<Restless>(name + ".glint", step, change, offside);
    }
    return shelf;
  }

  // Which of the three coins take the step: all but one that a sibling moved out
  // of the walk's reach before its turn, or those after a coin that undid the walk.
  bool Takes(int coin) const {
    if (change == Change::FlipTheParent) return coin == 0 || step == Step::Remove;
    if (coin != 1) return true;
    if (change == Change::MoveTheNextSiblingUnderASwitchedOffObject)
      return step == Step::Deactivate || step == Step::Remove; // off is off, removed is removed
    if (change == Change::MoveTheNextSiblingToTheRoot) return step != Step::Deactivate; // an active root stays on
    return true;
  }
};

TEST_P(Walks, EveryCoinUnderTheWalkTakesItsStepAndTheTreeStaysConsistent) {
  Handle<SceneObject> shelf;
  std::size_t mark = 0; // the journal's length when the walk began
  if (step == Step::Create) {
    const Template copy("Shelf", [this](World& w) -> SceneObject& { return BuildShelf(w, true); });
    shelf = world.Instantiate(copy);
  } else {
    shelf = BuildShelf(world, false);
    Frames(1);
    if (step == Step::Activate) shelf->SetActive(false);
    for (std::size_t i = 0; i < shelf->ChildCount(); ++i) shelf->Child(i).GetComponent<Restless>()->armed = true;
    mark = Journal().size();
    switch (step) {
    case Step::Activate:
      shelf->SetActive(true);
      break;
    case Step::Deactivate:
      shelf->SetActive(false);
      break;
    case Step::Remove:
      world.Remove(*shelf);
      [[fallthrough]];
    default:
      Frames(1);
    }
  }

  for (int coin = 0; coin < 3; ++coin) {
    const std::string entry = "coin" + std::to_string(coin) + ":" + NameOf(step);
    EXPECT_EQ(Count(entry, mark), Takes(coin) ? 1 : 0) << entry;
  }
  for (std::size_t i = 0; i < world.RootCount(); ++i) ExpectConsistent(world.Root(i));
  if (step == Step::Remove) {
    EXPECT_FALSE(shelf);
    const bool adopted = change == Change::AdoptAStray;
    EXPECT_EQ(world.RootCount(), adopted ? 1U : 2U) << "whatever left the shelf in its removal step went too";
    EXPECT_EQ(stray.IsNone(), adopted) << "what arrived under the shelf went with it";
    EXPECT_EQ(Count("stray:remove", mark), adopted ? 1 : 0);
  }

  Frames(1);
  for (std::size_t i = 0; i < world.RootCount(); ++i) ExpectConsistent(world.Root(i));
  ExpectLawfulLives();
}

INSTANTIATE_TEST_SUITE_P(
    AnyChange, Walks,
    ::testing::Combine(
        ::testing::Values(Step::Create, Step::Activate, Step::Deactivate, Step::Remove, Step::Frame, Step::AfterFrame),
        ::testing::Values(Change::LeaveForTheRoot, Change::LeaveForASwitchedOffObject, Change::RemoveTheNextSibling,
                          Change::MoveTheNextSiblingToTheRoot, Change::MoveTheNextSiblingUnderASwitchedOffObject,
                          Change::MakeASibling, Change::AdoptAStray, Change::SwitchItselfOff, Change::FlipTheParent)),
    [](const ::testing::TestParamInfo<Walks::ParamType>& walk) {
      return std::string(NameOf(std::get<0>(walk.param))) + "_" + NameOf(std::get<1>(walk.param));
    });

} // namespace
} // namespace engine::testing
