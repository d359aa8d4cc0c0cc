// The four tap targets of the shop floor, tapped on the game scene through the
// input path: a finger on the screen point of the target's collider, the camera
// ray, the press dispatch.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioBackend.h"
#include "engine/camera/Camera.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/InputEvent.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "shop/ClickOnBoxToDeliver.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/PlayerController.h"
#include "shop/StoragePlace.h"
#include "tests/game/GameFixture.h"
#include "ui/TutorialScript.h"

namespace game::testing {
namespace {

enum class Target { Shoe, OpenBox, PackedBox, Storage };
enum class Carried { Nothing, Shoe, Box };

const char* NameOf(Target target) {
  switch (target) {
  case Target::Shoe:
    return "shelf shoe";
  case Target::OpenBox:
    return "open box";
  case Target::PackedBox:
    return "packed box";
  case Target::Storage:
    return "storage place";
  }
  return "?";
}

class TapTargets : public GameTest {
protected:
  static constexpr std::int32_t kShoe = 3;   // the shelf shoe the tests choose
  static constexpr std::int32_t kPacked = 2; // the packed box they show

  // Level 2 has no tutorial; level 1 is the tutorial.
  void StartLevel(std::int32_t level) {
    GameTest::StartLevel(level);
    ASSERT_TRUE(GameManager::GameRunning);
    ASSERT_TRUE(PlayerController::Instance);
    ASSERT_GE(OpenBoxes().size(), 2U) << "the packing table has at least two open boxes";
  }

  PlayerController& Player() const { return *PlayerController::Instance; }
  engine::NavAgent& Agent() const { return *Player().Object().GetComponent<engine::NavAgent>(); }

  ClickOnShoes& ShelfShoe(std::int32_t index) const {
    for (ClickOnShoes* shoe : All<ClickOnShoes>())
      if (shoe->ShoeIndex == index) return *shoe;
    throw std::runtime_error("no shelf shoe " + std::to_string(index));
  }
  // A shelf shoe that the tutorial lets the player press.
  ClickOnShoes& MarkedShoe() const {
    for (ClickOnShoes* shoe : All<ClickOnShoes>())
      if (shoe->HelpShoesClickable) return *shoe;
    throw std::runtime_error("no shelf shoe is marked for the tutorial");
  }
  std::vector<ClickOnBoxToPack*> OpenBoxes() const { return All<ClickOnBoxToPack>(); }
  ClickOnBoxToPack& OpenBox(std::size_t i = 0) const { return *OpenBoxes().at(i); }
  static ClickOnBoxToDeliver& PackedBox(const ClickOnBoxToPack& box, std::int32_t index) {
    return *box.BoxesForShoesReady->Child(static_cast<std::size_t>(index) - 1).GetComponent<ClickOnBoxToDeliver>();
  }
  StoragePlace& Storage() const { return *GameManager::Instance->StoragePlaceReff; }

  static constexpr glm::vec2 kOffEverything{8.0F, 1272.0F}; // the screen's lower-left corner

  void Queue(const engine::InputEvent& event) { stages.input.State().Queue(event); }
  void Press(glm::vec2 at) {
    Queue(engine::InputEvent::TouchDown(1, at));
    Frames(1);
  }
  void Move(glm::vec2 to) {
    Queue(engine::InputEvent::TouchMove(1, to));
    Frames(1);
  }
  void Release(glm::vec2 at) {
    Queue(engine::InputEvent::TouchUp(1, at));
    Frames(1);
  }
  using GameTest::Tap;
  void Tap(const engine::Component& target) { Tap(target.Object()); }

  // Runs frames until `done` holds, for at most `seconds` of game time.
  bool Until(const std::function<bool()>& done, double seconds = 20.0) {
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  // What the assistant carries, set as its arrival steps leave it.
  void Carry(Carried what, std::int32_t index) {
    PlayerController& player = Player();
    player.PlayerHoldingShoe = what == Carried::Shoe;
    player.PlayerHoldingBox = what == Carried::Box;
    if (what == Carried::Shoe) {
      player.PlayerHoldingShoeIndex = index;
      player.ShoeSelectedParent->Child(static_cast<std::size_t>(index) - 1).SetActive(true);
    }
    if (what == Carried::Box) {
      player.PlayerHoldingBoxIndex = index;
      player.BoxesSelectedParent->Child(static_cast<std::size_t>(index) - 1).SetActive(true);
    }
  }
  // A packed box on the table that has waited out its collider's pause.
  ClickOnBoxToDeliver& ShowPackedBox() {
    ClickOnBoxToDeliver& packed = PackedBox(OpenBox(0), kPacked);
    OpenBox(0).Object().SetActive(false);
    packed.Object().SetActive(true);
    Seconds(1.3);
    return packed;
  }
  engine::Component& TargetOf(Target target) {
    switch (target) {
    case Target::Shoe:
      return ShelfShoe(kShoe);
    case Target::OpenBox:
      return OpenBox(0);
    case Target::PackedBox:
      return ShowPackedBox();
    case Target::Storage:
      return Storage();
    }
    throw std::logic_error("no target");
  }

  static int ButtonSounds() {
    int count = 0;
    for (const engine::AudioEvent& event : engine::audio::Recorder().Events())
      count += event.kind == engine::AudioEvent::Kind::Play && event.object == "ButtonSound" ? 1 : 0;
    return count;
  }
  static const std::vector<engine::HapticKind>& Haptics() { return engine::haptics::Recorder().Played(); }
  static std::vector<engine::HapticKind> Medium(int times) {
    return std::vector<engine::HapticKind>(static_cast<std::size_t>(times), engine::HapticKind::MediumImpact);
  }

  // The assistant has been sent to `marker`: the walk flag and a path there.
  ::testing::AssertionResult WalksTo(const engine::SceneObject& marker) const {
    if (!Player().PlayerUnderMove) return ::testing::AssertionFailure() << "PlayerUnderMove is clear";
    const glm::vec3 to = Agent().Destination();
    const glm::vec3 at = marker.Position();
    if (glm::distance(glm::vec2(to.x, to.z), glm::vec2(at.x, at.z)) > 0.2F)
      return ::testing::AssertionFailure() << "the agent heads for (" << to.x << ", " << to.z << "), not '"
                                           << marker.Name() << "' at (" << at.x << ", " << at.z << ")";
    return ::testing::AssertionSuccess();
  }
  bool Still() const { return !Player().PlayerUnderMove && !Agent().HasPath(); }
};

// What a tap does for each target and what the assistant carries. The storage
// place rows also say what it holds.
TEST_F(TapTargets, EachTargetSendsTheAssistantOnlyWhenWhatItCarriesAllowsAndAnswersEveryTap) {
  struct Case {
    Target target;
    Carried carried;
    std::int32_t stored; // the storage place's SavedBoxIndex
    bool walks;
  };
  const Case cases[] = {
      {Target::Shoe, Carried::Nothing, 0, true},      {Target::Shoe, Carried::Shoe, 0, true},
      {Target::Shoe, Carried::Box, 0, false},         {Target::OpenBox, Carried::Nothing, 0, false},
      {Target::OpenBox, Carried::Shoe, 0, true},      {Target::OpenBox, Carried::Box, 0, false},
      {Target::PackedBox, Carried::Nothing, 0, true}, {Target::PackedBox, Carried::Shoe, 0, true},
      {Target::PackedBox, Carried::Box, 0, false},    {Target::Storage, Carried::Box, 0, true},
      {Target::Storage, Carried::Box, 4, true},       {Target::Storage, Carried::Nothing, 4, true},
      {Target::Storage, Carried::Shoe, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.target)) + ", carried " + std::to_string(static_cast<int>(c.carried)) +
                 ", stored " + std::to_string(c.stored));
    StartLevel(2);
    constexpr std::int32_t kInHand = 5;
    Carry(c.carried, kInHand);
    Storage().SavedBoxIndex = c.stored;
    engine::SceneObject& gap = GameManager::Instance->ShoesInSet_Parent->Child(kInHand - 1);
    gap.SetActive(false); // the shoe in hand left its gap on the shelf
    engine::Component& target = TargetOf(c.target);
    engine::audio::Recorder().Clear();
    engine::haptics::Recorder().Clear();

    Tap(target);

    const bool storage = c.target == Target::Storage;
    EXPECT_EQ(ButtonSounds(), storage ? 0 : 1) << "the storage place answers with the haptic alone";
    EXPECT_EQ(Haptics(), Medium(1));
    PlayerController& player = Player();
    if (!c.walks) {
      EXPECT_TRUE(Still());
      EXPECT_EQ(player.PlayerHoldingShoeIndex, c.carried == Carried::Shoe ? kInHand : 0);
      EXPECT_FALSE(player.BoxToPackShoes);
      EXPECT_FALSE(player.BoxToDeliverShoes);
      EXPECT_EQ(player.PlayerHoldingShoe, c.carried == Carried::Shoe);
      EXPECT_FALSE(gap.ActiveSelf());
      continue;
    }
    switch (c.target) {
    case Target::Shoe:
      EXPECT_TRUE(WalksTo(*ShelfShoe(kShoe).MyPositio));
      EXPECT_EQ(player.PlayerHoldingShoeIndex, kShoe) << "the new index counts from the tap";
      EXPECT_FALSE(player.ShoeSelectedParent->Child(kInHand - 1).ActiveSelf()) << "the hands are emptied";
      EXPECT_EQ(AssistantEquals(), 1);
      EXPECT_TRUE(gap.ActiveSelf()) << "the shelf shows every shoe until the new one is taken";
      break;
    case Target::OpenBox:
      EXPECT_TRUE(WalksTo(*OpenBox(0).MyPositio));
      EXPECT_EQ(player.BoxToPackShoes.Get(), &OpenBox(0));
      EXPECT_TRUE(player.PlayerHoldingShoe) << "the shoe is carried to the box";
      break;
    case Target::PackedBox:
      EXPECT_TRUE(WalksTo(*PackedBox(OpenBox(0), kPacked).MyPositio));
      EXPECT_EQ(player.BoxToDeliverShoes.Get(), &PackedBox(OpenBox(0), kPacked));
      EXPECT_FALSE(player.PlayerHoldingShoe) << "a shoe in hand is dropped";
      EXPECT_FALSE(player.ShoeSelectedParent->Child(kInHand - 1).ActiveSelf());
      EXPECT_EQ(AssistantEquals(), 1);
      break;
    case Target::Storage:
      EXPECT_TRUE(WalksTo(*Storage().MyPositio));
      EXPECT_FALSE(player.PlayerHoldingShoe) << "a shoe in hand is dropped";
      EXPECT_EQ(player.PlayerHoldingBox, c.carried == Carried::Box);
      EXPECT_EQ(AssistantEquals(), c.carried == Carried::Box ? 4 : 1);
      break;
    }
  }
}

// A press refused at its start sets no flag, so its release is not answered at all.
TEST_F(TapTargets, APressRefusedAtItsStartIsNotAnsweredAtTheRelease) {
  struct Case {
    Target target;
    bool running;
    Carried carried;
  };
  const Case cases[] = {
      {Target::Shoe, false, Carried::Nothing},      {Target::OpenBox, false, Carried::Shoe},
      {Target::PackedBox, false, Carried::Nothing}, {Target::Storage, false, Carried::Box},
      {Target::Storage, true, Carried::Nothing},    {Target::Storage, true, Carried::Shoe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.target)) + (c.running ? ", running" : ", not running"));
    StartLevel(2);
    Carry(c.carried, 1);
    engine::Component& target = TargetOf(c.target);
    engine::audio::Recorder().Clear();
    engine::haptics::Recorder().Clear();
    GameManager::GameRunning = c.running;

    Tap(target);

    EXPECT_EQ(ButtonSounds(), 0);
    EXPECT_TRUE(Haptics().empty());
    EXPECT_TRUE(Still());
    EXPECT_EQ(Player().PlayerHoldingShoe, c.carried == Carried::Shoe) << "a refused storage tap drops no shoe";
  }
}

// The release looks only at the flag, not at the game; the finger's lift then
// leaves the target, which clears the flag, so no later refused press can act.
TEST_F(TapTargets, TheReleaseLooksOnlyAtTheFlagAndTheLiftClearsIt) {
  StartLevel(2);
  ClickOnShoes& shoe = ShelfShoe(kShoe);
  const glm::vec2 at = ScreenPointOf(shoe.Object());

  // Pressed while the game is not running, released while it runs: nothing.
  GameManager::GameRunning = false;
  Press(at);
  GameManager::GameRunning = true;
  Release(at);
  EXPECT_EQ(ButtonSounds(), 0);
  EXPECT_TRUE(Still());

  // Pressed while it runs, released while it does not: the tap counts.
  Press(at);
  GameManager::GameRunning = false;
  Release(at);
  EXPECT_EQ(ButtonSounds(), 1);
  EXPECT_TRUE(WalksTo(*shoe.MyPositio));

  // The lifted finger took the flag with it: a press refused now (the game stands
  // still) is nothing at its release.
  Player().PlayerUnderMove = false;
  Press(at);
  GameManager::GameRunning = true;
  Release(at);
  EXPECT_EQ(ButtonSounds(), 1);
  EXPECT_FALSE(Player().PlayerUnderMove);
  EXPECT_EQ(Haptics(), Medium(1));
}

// A press that must be refused, on a target tapped earlier with another tapped
// in between, does nothing at all: no walk, no sound, no haptic, no dropped shoe.
TEST_F(TapTargets, APressRefusedOnATargetTappedEarlierDoesNothing) {
  struct Case {
    const char* what;
    Target target;
    std::function<void()> refuse; // makes the next press on the target one it must refuse
    Carried carried;              // what the assistant holds for that press
  };
  const Case cases[] = {
      {"an empty storage place with a shoe in hand", Target::Storage, [this] { Player().PlayerHoldingBox = false; },
       Carried::Shoe},
      {"a shelf shoe while paused", Target::Shoe, [] { GameManager::GameRunning = false; }, Carried::Shoe},
      {"a shelf shoe after the result", Target::Shoe, [this] { Win(); }, Carried::Shoe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartLevel(2);
    Carry(c.target == Target::Storage ? Carried::Box : Carried::Nothing, 1);
    Tap(TargetOf(c.target));
    ASSERT_TRUE(WalksTo(*dynamic_cast<TapTarget&>(TargetOf(c.target)).MyPositio)) << "A was accepted";
    Tap(ShelfShoe(kShoe == 1 ? 2 : 1)); // another target, B
    Carry(c.carried, 3);
    Player().PlayerUnderMove = false;
    c.refuse();
    engine::audio::Recorder().Clear();
    engine::haptics::Recorder().Clear();
    Tap(TargetOf(c.target));
    EXPECT_FALSE(Player().PlayerUnderMove) << "no walk";
    EXPECT_EQ(ButtonSounds(), 0);
    EXPECT_TRUE(Haptics().empty());
    EXPECT_TRUE(Player().PlayerHoldingShoe) << "the shoe stays in hand";
    EXPECT_EQ(Player().PlayerHoldingShoeIndex, 3);
  }
}

TEST_F(TapTargets, DraggingOffATargetBeforeTheReleaseDoesNothingEvenIfTheFingerComesBack) {
  for (const Target target : {Target::Shoe, Target::OpenBox, Target::PackedBox, Target::Storage}) {
    for (const bool comesBack : {false, true}) {
      SCOPED_TRACE(std::string(NameOf(target)) + (comesBack ? ", back on it" : ", off it"));
      StartLevel(2);
      // What each needs for its tap to be accepted.
      Carry(target == Target::OpenBox ? Carried::Shoe : target == Target::Storage ? Carried::Box : Carried::Nothing, 1);
      engine::Component& tapped = TargetOf(target);
      engine::haptics::Recorder().Clear();
      const glm::vec2 at = ScreenPointOf(tapped.Object());

      Press(at);
      Move(kOffEverything);
      if (comesBack) Move(at);
      Release(comesBack ? at : kOffEverything);

      EXPECT_EQ(ButtonSounds(), 0);
      EXPECT_TRUE(Haptics().empty());
      EXPECT_TRUE(Still());
    }
  }
}

TEST_F(TapTargets, InTheTutorialOnlyTheMarkedShelfShoesTakeAPress) {
  StartLevel(1);
  ASSERT_TRUE(TutorialScript::Instance);
  int marked = 0;
  int unmarked = 0;
  for (ClickOnShoes* shoe : All<ClickOnShoes>()) {
    SCOPED_TRACE(shoe->ShoeIndex);
    Player().PlayerUnderMove = false;
    engine::haptics::Recorder().Clear();
    Tap(*shoe);
    EXPECT_EQ(Player().PlayerUnderMove, shoe->HelpShoesClickable);
    EXPECT_EQ(Haptics().size(), shoe->HelpShoesClickable ? 1U : 0U);
    (shoe->HelpShoesClickable ? marked : unmarked) += 1;
  }
  EXPECT_GT(marked, 0) << "the tutorial needs a shoe to fetch";
  EXPECT_GT(unmarked, 0) << "and the rule shows only with one it keeps out";
}

// The hand is hidden by every tap on a shoe or a box, accepted or refused; a
// packed box shows step 5 after it; the storage place leaves the hand alone.
TEST_F(TapTargets, InTheTutorialATapHidesTheHintAndAPackedBoxTapShowsStepFive) {
  struct Case {
    Target target;
    Carried carried;
    bool handShown;
    int speechShown; // the step whose speech text shows after the tap
  };
  const Case cases[] = {
      {Target::Shoe, Carried::Nothing, false, 1},     {Target::Shoe, Carried::Box, false, 1},
      {Target::OpenBox, Carried::Shoe, false, 1},     {Target::OpenBox, Carried::Nothing, false, 1},
      {Target::PackedBox, Carried::Nothing, true, 5}, {Target::PackedBox, Carried::Box, true, 5},
      {Target::Storage, Carried::Box, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.target)) + ", carried " + std::to_string(static_cast<int>(c.carried)));
    StartLevel(1);
    // The level's customer kept out: step 5's pose rides on its speech bubble, and
    // would walk on between the tap and the look at the hand.
    LevelController::Instance->NumberOfCustomersOnScreen = LevelController::Instance->TotalCustomersInLevel;
    TutorialScript& tutorial = *TutorialScript::Instance;
    Carry(c.carried, 2);
    engine::Component& target = c.target == Target::Shoe ? MarkedShoe() : TargetOf(c.target);
    tutorial.ShowHelpObject(1);

    Tap(target);

    EXPECT_EQ(tutorial.HelpHandObject->ActiveSelf(), c.handShown);
    if (c.speechShown == 5) {
      EXPECT_LT(glm::distance(tutorial.HelpHandObject->Position(), tutorial.HelpPositionsArray.at(4)->Position()),
                1e-4F);
    }
    for (std::size_t step = 1; step <= tutorial.SpeechTextArray.size(); ++step)
      EXPECT_EQ(tutorial.SpeechTextArray[step - 1]->ActiveSelf(), static_cast<int>(step) == c.speechShown) << step;
    EXPECT_EQ(Haptics(), Medium(1));
  }
}

TEST_F(TapTargets, APackedBoxTakesNoPressForItsFirstSecondAndAFifthEachTimeItIsShown) {
  StartLevel(2);
  ClickOnBoxToDeliver& packed = PackedBox(OpenBox(0), kPacked);
  OpenBox(0).Object().SetActive(false);
  packed.Object().SetActive(true);
  const glm::vec2 at = ScreenPointOf(packed.Object());

  Seconds(1.1);
  Press(at);
  Release(at);
  EXPECT_EQ(ButtonSounds(), 0) << "at 1.1 s the press never begins on it";
  EXPECT_FALSE(Player().BoxToDeliverShoes);

  // Hidden and shown again just before the first pause ends: a whole new pause.
  packed.Object().SetActive(false);
  packed.Object().SetActive(true);
  Seconds(0.3);
  Press(at);
  Release(at);
  EXPECT_EQ(ButtonSounds(), 0) << "0.3 s after it was shown again";

  Seconds(0.9);
  Press(at);
  Release(at);
  EXPECT_EQ(ButtonSounds(), 1) << "just past 1.2 s after it was shown";
  EXPECT_EQ(Player().BoxToDeliverShoes.Get(), &packed);
}

// Impossible settings from a scene file: named with the object when the target
// is created; the shoe and the packed box then send no one, the storage place starts empty.
TEST_F(TapTargets, AnIndexThatNamesNoShoeIsLoggedAtCreationAndItsTapSendsNoOne) {
  struct Case {
    const char* name;
    std::function<void(engine::SceneObject&)> add;
    const char* line;
  };
  const Case cases[] = {
      {"Sneaker", [](engine::SceneObject& o) { o.AddComponent<ClickOnShoes>().ShoeIndex = 0; },
       "ClickOnShoes on 'Sneaker': ShoeIndex 0 names no shoe (they count from 1); its taps start no walk"},
      {"BootBox",
       [](engine::SceneObject& o) {
         o.AddComponent<engine::BoxCollider>();
         o.AddComponent<ClickOnBoxToDeliver>().ShoeIndex = -2;
       },
       "ClickOnBoxToDeliver on 'BootBox': ShoeIndex -2 names no shoe (they count from 1); its taps start no walk"},
      {"Rack", [](engine::SceneObject& o) { o.AddComponent<StoragePlace>().SavedBoxIndex = -1; },
       "StoragePlace on 'Rack': SavedBoxIndex -1 is below 0; it starts empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    engine::SceneObject& object = world.CreateObject(c.name);
    object.SetActive(false);
    c.add(object);
    object.SetActive(true);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.line});
  }
  std::vector<StoragePlace*> storage;
  world.Find("Rack")->GetComponents(storage);
  EXPECT_EQ(storage.at(0)->SavedBoxIndex, 0);

  StartLevel(2);
  ShelfShoe(kShoe).ShoeIndex = 0;
  Tap(ShelfShoe(0));
  EXPECT_TRUE(Still());
  ClickOnBoxToDeliver& packed = ShowPackedBox();
  packed.ShoeIndex = 0;
  Tap(packed);
  EXPECT_TRUE(Still());
  EXPECT_EQ(ButtonSounds(), 2) << "both taps are answered as refused ones";
  EXPECT_EQ(Haptics(), Medium(2));
}

// A shoe taken from the shelf and carried to an open box, all by taps.
class Packing : public TapTargets {
protected:
  // Sends the assistant for shoe `index` and waits until it holds it.
  void Fetch(std::int32_t index) {
    Tap(ShelfShoe(index));
    ASSERT_TRUE(Until([&] { return Player().PlayerHoldingShoe && !Player().PlayerUnderMove; }))
        << "the assistant never took shoe " << index;
  }
  // Sends it to `box` and waits for its arrival there, when the shoe shows in the box.
  void PackInto(ClickOnBoxToPack& box, std::int32_t index) {
    Tap(box);
    ASSERT_TRUE(Until([&] { return box.MyShoesParent->Child(static_cast<std::size_t>(index) - 1).ActiveSelf(); }))
        << "the assistant never packed shoe " << index;
  }
  static std::int32_t ShownChild(const engine::SceneObject& holder) {
    std::int32_t shown = 0;
    for (std::size_t i = 0; i < holder.ChildCount(); ++i)
      if (holder.Child(i).ActiveSelf()) shown = shown == 0 ? static_cast<std::int32_t>(i) + 1 : -1;
    return shown; // -1 when several are
  }
};

TEST_F(Packing, TheShoeShowsInTheBoxTheAnimationRestartsAndHalfASecondLaterThePackedBoxStandsThere) {
  StartLevel(2);
  ClickOnBoxToPack& box = OpenBox(0);
  auto* animation = box.MyShoesParent->GetComponent<engine::Animation>();
  ASSERT_NE(animation, nullptr);
  const int started = animation->TimesStarted();

  Fetch(kShoe);
  box.MyShoesParent->Child(0).SetActive(true); // a model the scene left showing
  PackInto(box, kShoe);

  EXPECT_EQ(ShownChild(*box.MyShoesParent), kShoe) << "only the carried shoe stands in the box";
  EXPECT_EQ(animation->TimesStarted(), started + 1);
  EXPECT_TRUE(box.Object().ActiveInScene());
  engine::SceneObject& packed = PackedBox(box, kShoe).Object();
  Frames(29);
  EXPECT_FALSE(packed.ActiveSelf()) << "a frame before 0.5 s";
  EXPECT_TRUE(box.Object().ActiveSelf());
  Frames(2);
  EXPECT_TRUE(packed.ActiveSelf()) << "a frame after 0.5 s";
  EXPECT_EQ(ShownChild(*box.BoxesForShoesReady), kShoe);
  EXPECT_FALSE(box.Object().ActiveSelf()) << "the packed box takes the open box's place";
}

TEST_F(Packing, AnotherShoeChosenDuringThePackingIsTheOnePackedOnTheTable) {
  StartLevel(2);
  ClickOnBoxToPack& box = OpenBox(0);
  Fetch(kShoe);
  PackInto(box, kShoe);

  constexpr std::int32_t kOther = 1;
  Tap(ShelfShoe(kOther));
  ASSERT_EQ(Player().PlayerHoldingShoeIndex, kOther);
  Seconds(0.5);

  EXPECT_EQ(ShownChild(*box.BoxesForShoesReady), kOther) << "AnimateBox reads the index when it runs";
}

TEST_F(Packing, AnOpenBoxShownAgainHidesItselfWhileOneOfItsOwnPackedBoxesWaitsAndComesBackEmpty) {
  StartLevel(2);
  ClickOnBoxToPack& used = OpenBox(0);
  ClickOnBoxToPack& other = OpenBox(1);
  // The last packed box of the holder, so that a loop that stops early misses it.
  const auto last = static_cast<std::int32_t>(used.BoxesForShoesReady->ChildCount());
  used.Object().SetActive(false);
  PackedBox(used, last).Object().SetActive(true);
  other.MyShoesParent->Child(0).SetActive(true); // a shoe left from an earlier packing
  other.Object().SetActive(false);

  used.Object().SetActive(true);
  other.Object().SetActive(true);

  EXPECT_FALSE(used.Object().ActiveSelf()) << "its packed box still waits";
  EXPECT_TRUE(other.Object().ActiveSelf());
  EXPECT_EQ(ShownChild(*other.MyShoesParent), 0) << "an open box comes back empty";
}

TEST_F(Packing, TwoOpenBoxesPackTwoShoesAndEachPackedBoxIsPickedUpOnItsOwnTap) {
  StartLevel(2);
  ClickOnBoxToPack& first = OpenBox(0);
  ClickOnBoxToPack& second = OpenBox(1);
  Fetch(1);
  PackInto(first, 1);
  Seconds(0.5); // the packing ends before the next shoe is chosen
  Fetch(2);
  PackInto(second, 2);
  Seconds(0.5 + 1.3); // the second packing, then the pause of its packed box
  ClickOnBoxToDeliver& packed1 = PackedBox(first, 1);
  ClickOnBoxToDeliver& packed2 = PackedBox(second, 2);
  ASSERT_TRUE(packed1.Object().ActiveSelf());
  ASSERT_TRUE(packed2.Object().ActiveSelf());
  EXPECT_FALSE(first.Object().ActiveSelf());
  EXPECT_FALSE(second.Object().ActiveSelf());

  Tap(packed1);
  ASSERT_TRUE(Until([&] { return Player().PlayerHoldingBox; }));
  EXPECT_EQ(Player().PlayerHoldingBoxIndex, 1);
  EXPECT_FALSE(packed1.Object().ActiveSelf());
  EXPECT_TRUE(packed2.Object().ActiveSelf()) << "the other packed box waits on";

  engine::audio::Recorder().Clear();
  Tap(packed2);
  EXPECT_EQ(ButtonSounds(), 1);
  EXPECT_FALSE(Player().PlayerUnderMove) << "a box is carried: no walk";

  // Box 1 goes to the storage place; the table is reset behind it, and the open
  // box whose packed box still waits hides itself at once.
  Tap(Storage());
  ASSERT_TRUE(Until([&] { return Storage().SavedBoxIndex == 1; }));
  EXPECT_TRUE(first.Object().ActiveSelf());
  EXPECT_EQ(ShownChild(*first.MyShoesParent), 0);
  EXPECT_FALSE(second.Object().ActiveSelf());

  Tap(packed2);
  ASSERT_TRUE(Until([&] { return Player().PlayerHoldingBox; }));
  EXPECT_EQ(Player().PlayerHoldingBoxIndex, 2);
  EXPECT_FALSE(packed2.Object().ActiveSelf());
}

} // namespace
} // namespace game::testing
