// The monkey on the game scene: a short run is the same frame for frame for its
// seed and breaks no invariant; a broken invariant is reported by name, with the
// seed and the frame that replay it; and each invariant catches the fault it is
// there for.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bot/Monkey.h"
#include "bot/MonkeyInvariants.h"
#include "bot/MonkeyRun.h"
#include "engine/analytics/DesignService.h"
#include "engine/analytics/ServicesStage.h"
#include "engine/analytics/SocialService.h"
#include "engine/camera/Camera.h"
#include "engine/content/ContentFolder.h"
#include "engine/core/ComponentType.h"
#include "engine/core/FrameStage.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"
#include "engine/persist/AtomicFile.h"
#include "engine/persist/DataFolder.h"
#include "engine/physics/Collider.h"
#include "engine/platform/EngineStages.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/LevelController.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"
#include "shop/ClickOnBoxToPack.h"
#include "shop/ClickOnShoes.h"
#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"
#include "shop/ShoeHolder.h"
#include "shop/StoragePlace.h"
#include "tests/game/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using bot::MonkeyInvariants;
using bot::MonkeyRun;

constexpr float kStep = 1.0F / 60.0F;

// One start of the game, as the executable makes it: its own world and data
// folder, the class-wide fields fresh, the game's random numbers seeded, first-run
// progress (or the layout given) in the save file, the game scene loaded. Two
// sessions one after another are two runs of the program.
class Session {
public:
  explicit Session(std::int32_t layout = 1, std::uint64_t gameSeed = 1)
      : folder_(fs::temp_directory_path() / fmt::format("shoeshop-monkey-test-{}-{}", ::getpid(), ++count_)),
        content_(SHOE_CONTENT_DIR) {
    engine::ComponentType::ResetAllStatics();
    engine::Random::Seed(gameSeed);
    game::testing::StartDataFolder(folder_, settings_);
    world.AddStage(engine::StageSlot::Input, services_);
    stages.AddTo(world);
    world.Scenes().AddSource(content_);
    const game::GameData progress{layout, layout, 0, 1, 1};
    EXPECT_TRUE(engine::WriteFileAtomically(game::SaveData::FilePath(), game::EncodeGameData(progress), false).ok);
    EXPECT_TRUE(world.LoadSceneNow("Game"));
  }
  ~Session() {
    engine::ComponentType::ResetAllStatics();
    engine::analytics::SocialService::Instance().Reset();
    engine::analytics::DesignService::Instance().Reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  engine::InputState& Input() { return stages.input.State(); }

  engine::CaptureSink log; // first: the game's lines stay out of the test's output
  engine::EngineStages stages;
  engine::World world;

private:
  static inline int count_ = 0;
  fs::path folder_;
  engine::analytics::AnalyticsSettings settings_;
  engine::content::ContentFolder content_;
  engine::analytics::ServicesStage services_;
};

// What a frame left of the game, in few words: enough to tell two runs apart.
std::string Digest(const engine::World& world, float seconds) {
  std::string line = fmt::format("{:a} {:.6f}", seconds, world.GetClock().Time());
  if (const game::PlayerController* player = game::PlayerController::Instance.Get()) {
    const glm::vec3 at = player->Object().Position();
    line += fmt::format(" a({:a},{:a},{:a}) {}", at.x, at.y, at.z, player->Equals());
  }
  if (const game::GameManager* manager = game::GameManager::Instance.Get())
    line += fmt::format(" L{} c{} s{} x{}", manager->CurrentLevel, manager->GameCoins, manager->SatsfiedPlayersCount,
                        manager->AngryPlayersCount);
  if (const engine::Camera* camera = engine::Camera::Main(world).Get()) {
    const glm::vec3 at = camera->Object().Position();
    line += fmt::format(" cam({:a},{:a},{:a}) {:a}", at.x, at.y, at.z, camera->OrthographicSize);
  }
  if (const game::LevelController* level = game::LevelController::Instance.Get())
    for (const auto& character : level->CustomerCharacters)
      if (const engine::SceneObject* customer = character.Get(); customer && customer->ActiveInScene())
        line += fmt::format(" {}", customer->GetComponent<game::CustomerScript>()->CustomerStatus);
  return line;
}

// A run of `frames` frames by the monkey of `seed`, checked after each frame:
// the digests of its frames, and the first broken invariant.
struct Played {
  std::vector<std::string> digests;
  std::optional<bot::Broken> broken;
  bot::Monkey::Counts counts;
};

Played Play(std::uint64_t seed, std::uint64_t frames, std::int32_t layout = 2) {
  Session session(layout);
  bot::Monkey monkey({.seed = seed});
  MonkeyInvariants invariants;
  Played played;
  std::uint64_t ownSaves = 0;
  for (std::uint64_t frame = 0; frame < frames && !played.broken; ++frame) {
    const float seconds = monkey.BeforeFrame(session.world, session.Input());
    if (monkey.OwnSaves() != ownSaves) {
      ownSaves = monkey.OwnSaves();
      invariants.ExpectOwnSave();
    }
    session.world.Frame(seconds);
    played.digests.push_back(Digest(session.world, seconds));
    played.broken = invariants.Check(session.world, session.Input());
  }
  played.counts = monkey.GetCounts();
  return played;
}

std::string Say(const std::optional<bot::Broken>& broken) {
  return broken ? broken->invariant + ": " + broken->detail : "nothing broken";
}

// The same seed plays the same frames, times and taps included, and breaks
// nothing; another seed plays another game. The run is long enough to tap, drag,
// pinch and pause, and to be handed more than one level.
TEST(MonkeyRunTest, AShortRunIsTheSameFrameForFrameForItsSeedAndBreaksNoInvariant) {
  constexpr std::uint64_t kFrames = 4000;
  const Played first = Play(11, kFrames);
  ASSERT_FALSE(first.broken) << Say(first.broken);
  ASSERT_EQ(first.digests.size(), kFrames);
  EXPECT_GT(first.counts.taps + first.counts.aimedTaps, 50U);
  EXPECT_GT(first.counts.drags, 10U);
  EXPECT_GT(first.counts.pinches, 5U);

  const Played again = Play(11, kFrames);
  ASSERT_FALSE(again.broken) << Say(again.broken);
  for (std::size_t frame = 0; frame < kFrames; ++frame)
    ASSERT_EQ(first.digests[frame], again.digests[frame]) << "the runs part at frame " << frame + 1;

  const Played other = Play(12, kFrames);
  EXPECT_NE(first.digests, other.digests);
}

// Frame times are the monkey's own: none longer than the longest it was given, some
// of none at all, most of the usual step.
TEST(MonkeyRunTest, FrameTimesRunFromNoneToTheLongestGiven) {
  bot::Monkey monkey({.seed = 3, .step = kStep, .longestFrame = 0.05F});
  Session session(2);
  int none = 0;
  int usual = 0;
  int longer = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    const float seconds = monkey.BeforeFrame(session.world, session.Input());
    ASSERT_GE(seconds, 0.0F);
    ASSERT_LE(seconds, 0.05F);
    none += seconds == 0.0F ? 1 : 0;
    usual += seconds == kStep ? 1 : 0;
    longer += seconds > kStep ? 1 : 0;
    session.world.Frame(seconds);
  }
  EXPECT_GT(none, 0);
  EXPECT_GT(longer, 0);
  EXPECT_GT(usual, 1000);
}

// A saboteur in the frame, after the input: once the assistant has held a shoe
// for half a second, it drops it on a frame with no tap, as a faulty step would.
class ShoeDropper final : public engine::FrameStage {
public:
  explicit ShoeDropper(const engine::InputState& input) : input_(input) {}
  void Step(engine::World& /*world*/) override {
    const game::PlayerController* player = game::PlayerController::Instance.Get();
    engine::SceneObject* hands = player != nullptr ? player->ShoeSelectedParent.Get() : nullptr;
    const bool holding = hands != nullptr && game::shoe_holder::ShownIndex(hands) != 0;
    held_ = holding ? held_ + 1 : 0;
    if (held_ >= 30 && !input_.PointerWentUp() && !dropped_) {
      dropped_ = true;
      game::shoe_holder::HideAll(hands, "test");
    }
  }
  bool Dropped() const { return dropped_; }

private:
  const engine::InputState& input_;
  int held_ = 0;
  bool dropped_ = false;
};

// The broken invariant stops the run: its name and what was seen, the seed and the
// frame, and a replay to that frame breaks the same way there.
TEST(MonkeyRunTest, AShoeDroppedWronglyIsReportedByNameWithTheSeedAndFrameThatReplayIt) {
  const auto run = [](std::optional<std::uint64_t> frames, std::string& printed) {
    Session session(2);
    ShoeDropper dropper(session.Input());
    session.world.AddStage(engine::StageSlot::Simulation, dropper);
    MonkeyRun monkey({.monkey = {.seed = 5}, .frames = frames.value_or(60'000)});
    std::ostringstream out;
    const MonkeyRun::Outcome outcome = monkey.Play(session.world, session.Input(), out);
    session.world.RemoveStage(dropper);
    printed = out.str();
    EXPECT_TRUE(dropper.Dropped());
    return outcome;
  };
  std::string printed;
  const MonkeyRun::Outcome outcome = run(std::nullopt, printed);
  ASSERT_TRUE(outcome.broken) << printed;
  EXPECT_EQ(outcome.broken->invariant, "packing");
  EXPECT_NE(outcome.broken->detail.find("left the assistant's hands with no tap and no packing"), std::string::npos)
      << outcome.broken->detail;
  EXPECT_NE(printed.find(fmt::format("monkey: seed 5, frame {}: invariant 'packing' broken: shoe", outcome.frame)),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find(fmt::format("replay with --monkey --seed 5 --frames {}\n", outcome.frame)), std::string::npos)
      << printed;

  std::string replayed;
  const MonkeyRun::Outcome replay = run(outcome.frame, replayed);
  ASSERT_TRUE(replay.broken) << replayed;
  EXPECT_EQ(replay.frame, outcome.frame);
  EXPECT_EQ(replay.broken->detail, outcome.broken->detail);
}

// Each invariant against the fault it is there for, made between two frames of a
// level in play, with the assistant holding a shoe (or, for the box cases, a box):
// the name it reports and a piece of what it says.
struct Fault {
  const char* name;
  const char* invariant;
  const char* says;
  bool box; // the assistant holds packed box 3 rather than shoe 2
  std::function<void(Session&)> make;
  int frames = 1;                      // frames played after the fault before it must show
  std::function<void(Session&)> setUp; // what stands, and passes, before the fault
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

engine::SceneObject& Hands(bool boxes) {
  const game::PlayerController& player = *game::PlayerController::Instance;
  return boxes ? *player.BoxesSelectedParent : *player.ShoeSelectedParent;
}

game::ClickOnBoxToPack& OpenBox() {
  return *game::GameManager::Instance->PackingBoxes_Open.at(0)->GetComponent<game::ClickOnBoxToPack>();
}

class MonkeyInvariantsTest : public ::testing::TestWithParam<Fault> {};

TEST_P(MonkeyInvariantsTest, AFaultIsReportedByTheInvariantThatGuardsIt) {
  const Fault& fault = GetParam();
  Session session(2);
  MonkeyInvariants invariants;
  const auto frame = [&] {
    session.world.Frame(kStep);
    return invariants.Check(session.world, session.Input());
  };
  for (int i = 0; i < 90; ++i) ASSERT_FALSE(frame()) << "before the fault: " << Say(frame());
  // What a player's taps would have left: a shoe in hand, or a box.
  game::PlayerController& player = *game::PlayerController::Instance;
  if (fault.box) {
    // Packed on the table, then picked up.
    game::shoe_holder::Show(OpenBox().BoxesForShoesReady.Get(), 3, "test");
    ASSERT_FALSE(frame()) << "packed: " << Say(frame());
    game::shoe_holder::HideAll(OpenBox().BoxesForShoesReady.Get(), "test");
    game::shoe_holder::Show(&Hands(true), 3, "test");
    player.PlayerHoldingBox = true;
    player.PlayerHoldingBoxIndex = 3;
  } else {
    game::shoe_holder::Show(&Hands(false), 2, "test");
    player.PlayerHoldingShoe = true;
    player.PlayerHoldingShoeIndex = 2;
  }
  if (fault.setUp) fault.setUp(session);
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(frame()) << "holding, before the fault: " << Say(frame());

  fault.make(session);
  std::optional<bot::Broken> broken;
  for (int i = 0; i < fault.frames && !broken; ++i) broken = frame();
  ASSERT_TRUE(broken) << "nothing reported";
  EXPECT_EQ(broken->invariant, fault.invariant) << broken->detail;
  EXPECT_NE(broken->detail.find(fault.says), std::string::npos) << broken->detail;
}

const Fault kFaults[] = {
    {"a_shoe_dropped_with_no_tap", "packing", "shoe 2 left the assistant's hands", false,
     [](Session&) { game::shoe_holder::HideAll(&Hands(false), "test"); }},
    {"a_carried_box_gone_with_no_cause", "packing", "1 box(es) went missing", true,
     [](Session&) { game::shoe_holder::HideAll(&Hands(true), "test"); }},
    {"a_packed_box_gone_from_the_table", "packing",
     "table 1 box 4, table 2 empty; now: hands empty, storage empty, table 1 empty", false,
     [](Session&) { game::shoe_holder::HideAll(OpenBox().BoxesForShoesReady.Get(), "test"); }, 1,
     [](Session&) { game::shoe_holder::Show(OpenBox().BoxesForShoesReady.Get(), 4, "test"); }},
    {"a_shoe_packed_that_never_comes_out", "packing", "has not come out as a packed box", false,
     [](Session&) {
       // The packing shows, but the packed box is never made: its call is cancelled.
       OpenBox().ShowTheShoes();
       OpenBox().CancelCalls("AnimateBox");
     },
     120},
    {"a_shoe_and_a_box_in_hand", "hands", "1 shoe(s) (first 2) and 1 box(es)", false,
     [](Session&) { game::shoe_holder::Show(&Hands(true), 1, "test"); }},
    {"two_shoes_in_hand", "hands", "2 shoe(s)", false,
     [](Session&) { game::shoe_holder::Show(&Hands(false), 5, "test"); }},
    {"two_boxes_stored", "hands", "the storage place shows 2 boxes", false,
     [](Session&) {
       game::StoragePlace& storage = *game::GameManager::Instance->StoragePlaceReff;
       game::shoe_holder::Show(storage.SavedBoxParent.Get(), 1, "test");
       game::shoe_holder::Show(storage.SavedBoxParent.Get(), 2, "test");
       storage.SavedBoxIndex = 1;
     }},
    {"a_stored_box_from_nowhere", "packing", "1 box(es) appeared with no shoe packed (hands box 0, storage box 2)",
     false,
     [](Session&) {
       game::StoragePlace& storage = *game::GameManager::Instance->StoragePlaceReff;
       game::shoe_holder::Show(storage.SavedBoxParent.Get(), 2, "test");
       storage.SavedBoxIndex = 2;
     }},
    {"a_storage_index_out_of_step", "hands", "the storage place shows box 0 and keeps SavedBoxIndex 4", false,
     [](Session&) { game::GameManager::Instance->StoragePlaceReff->SavedBoxIndex = 4; }},
    {"negative_coins", "counts", "GameCoins -150", false,
     [](Session&) { game::GameManager::Instance->GameCoins = -150; }},
    {"the_level_count_gone_back", "counts", "the progress went back: GameCoins 0 -> 0, TotalLevelsPlayed 2 -> 1", false,
     [](Session&) {
       game::GameManager::Instance->TotalLevelsPlayed = 1;
       game::GameManager::Instance->SaveGameData();
     }},
    {"more_outcomes_than_customers", "counts", "served", false,
     [](Session&) {
       game::GameManager::Instance->SatsfiedPlayersCount = game::LevelController::Instance->TotalCustomersInLevel + 1;
     }},
    {"cash_without_a_customer_served", "counts", "100 cash earned from 0 customers served", false,
     [](Session&) { game::LevelController::Instance->TotalCashEarned = 100; }},
    {"a_scale_not_a_number", "finite", "'ShopFloor/DisplayShelf/Shoes/Sneaker' has a pose that is not a number", false,
     [](Session&) {
       game::GameManager::Instance->ShoesInSet_Parent->Child(0).SetLocalScale(
           glm::vec3(1.0F, std::numeric_limits<float>::quiet_NaN(), 1.0F));
     }},
    {"the_camera_zoomed_past_its_limit", "camera", "the camera's size is 7", false,
     [](Session& session) { engine::Camera::Main(session.world)->OrthographicSize = 7.0F; }},
    {"a_save_file_behind_the_game", "save", "the save file holds level 2, played 2, coins 0", false,
     [](Session&) { game::GameManager::Instance->Sound = 0; }},
    {"a_damaged_save_file", "save", "cannot be read", false,
     [](Session&) {
       EXPECT_TRUE(
           engine::WriteFileAtomically(game::SaveData::FilePath(), std::vector<std::uint8_t>(201, 7), false).ok);
     }},
    {"a_customer_that_never_reaches_its_place", "customers", "has been walking in for", false,
     [](Session&) {
       // The first customer came in at 1 s; a standing place it cannot reach keeps it walking.
       game::LevelController& level = *game::LevelController::Instance;
       level.CharacterPositions.at(0)->SetPosition(glm::vec3(1000.0F, 0.0F, 1000.0F));
     },
     static_cast<int>((MonkeyInvariants::kStepBound + 2.0) / kStep)},
    {"a_walk_that_never_arrives", "walks", "the assistant's walk has been under way for", false,
     [](Session&) {
       // Sent to a marker it cannot reach: a shelf shoe's, moved off the floor.
       engine::SceneObject& shoe = game::GameManager::Instance->ShoesInSet_Parent->Child(0);
       engine::SceneObject& marker = *shoe.GetComponent<game::ClickOnShoes>()->MyPositio;
       marker.SetPosition(glm::vec3(1000.0F, 0.0F, 1000.0F));
       game::PlayerController::Instance->PlayerUnderMove = true;
       game::PlayerController::Instance->MoveToPosition(marker);
     },
     static_cast<int>((MonkeyInvariants::kWalkBound + 2.0) / kStep)},
    {"a_level_that_is_never_decided", "level", "is undecided after", false,
     [](Session&) {
       game::GameManager::RunTimer = false;
       game::LevelController::Instance->TotalCustomersInLevel = 1000;
     },
     // Layout 2 has 70 s; the level is given that, the overdue wait and the slack.
     static_cast<int>((70.0 + 8.0 + MonkeyInvariants::kLevelSlack + 2.0) / kStep)},
    {"objects_that_pile_up", "objects", "more than at the level's load", false,
     [](Session& session) {
       for (std::size_t i = 0; i <= MonkeyInvariants::kGrowthBound; ++i) session.world.CreateObject("Leak");
     }},
};

INSTANTIATE_TEST_SUITE_P(Faults, MonkeyInvariantsTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

} // namespace

namespace {

// Progress written from outside the game (a layout chosen between levels) is no
// fault until the next load, which reads it; from then on the file and the game
// must agree again.
TEST(MonkeyInvariantsSaveTest, ProgressWrittenFromOutsideIsAcceptedUntilTheNextLoadReadsIt) {
  Session session(2);
  MonkeyInvariants told;
  MonkeyInvariants untold;
  const auto frame = [&session](MonkeyInvariants& invariants) {
    session.world.Frame(kStep);
    return invariants.Check(session.world, session.Input());
  };
  for (int i = 0; i < 10; ++i) {
    ASSERT_FALSE(frame(told));
    ASSERT_FALSE(untold.Check(session.world, session.Input()));
  }
  ASSERT_TRUE(game::SaveFile(game::SaveData::FilePath()).Save({5, 2, 0, 1, 1}));
  told.ExpectOwnSave();
  for (int i = 0; i < 10; ++i) ASSERT_FALSE(frame(told)) << Say(told.Check(session.world, session.Input()));
  const std::optional<bot::Broken> seen = untold.Check(session.world, session.Input());
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->invariant, "save");

  ASSERT_TRUE(session.world.ReloadScene());
  for (int i = 0; i < 10; ++i) ASSERT_FALSE(frame(told)) << Say(told.Check(session.world, session.Input()));
  EXPECT_EQ(game::GameManager::Instance->CurrentLevel, 5);
  game::GameManager::Instance->Sound = 0; // and not saved
  const std::optional<bot::Broken> after = frame(told);
  ASSERT_TRUE(after) << "the load ends the allowance";
  EXPECT_EQ(after->invariant, "save");
}

// A greeting gives up the box in hand by design, and so does a second tap on the
// customer already being greeted: neither is a box lost.
TEST(MonkeyInvariantsGreetingTest, EachTapOnAWaitingCustomerMayGiveUpTheBoxInHand) {
  Session session(2);
  MonkeyInvariants invariants;
  std::optional<bot::Broken> broken;
  const auto frames = [&](int count) {
    for (int i = 0; i < count && !broken; ++i) {
      session.world.Frame(kStep);
      broken = invariants.Check(session.world, session.Input());
    }
  };
  const auto tap = [&](const engine::SceneObject& object) {
    const auto* collider = object.GetComponent<engine::Collider>();
    const glm::vec3 centre = collider ? object.WorldPose().TransformPoint(collider->Center) : object.Position();
    engine::ScriptedInput script;
    script.Tap(engine::Camera::Main(session.world)->WorldToScreen(centre).position);
    while (!script.Done() && !broken) {
      script.FeedNextFrame(session.Input());
      frames(1);
    }
  };
  const auto pickUpBox = [&](std::int32_t shoe) {
    game::shoe_holder::Show(OpenBox().BoxesForShoesReady.Get(), shoe, "test");
    frames(1);
    game::shoe_holder::HideAll(OpenBox().BoxesForShoesReady.Get(), "test");
    game::shoe_holder::Show(&Hands(true), shoe, "test");
    game::PlayerController::Instance->PlayerHoldingBox = true;
    game::PlayerController::Instance->PlayerHoldingBoxIndex = shoe;
    frames(1);
  };
  // The first customer comes in at 1 s and stands waiting a few seconds later.
  game::CustomerScript* customer = nullptr;
  for (int i = 0; i < 900 && !broken && customer == nullptr; ++i) {
    frames(1);
    for (const auto& character : game::LevelController::Instance->CustomerCharacters)
      if (character && character->ActiveInScene() &&
          character->GetComponent<game::CustomerScript>()->CustomerStatus == 1)
        customer = character->GetComponent<game::CustomerScript>();
  }
  ASSERT_NE(customer, nullptr) << Say(broken);
  pickUpBox(3);
  tap(customer->Object());
  ASSERT_EQ(game::PlayerController::Instance->CustomerScriptReff.Get(), customer) << Say(broken);
  ASSERT_EQ(game::shoe_holder::ShownIndex(&Hands(true)), 0) << "the greeting gives the box up";
  ASSERT_EQ(customer->CustomerStatus, 1) << "the assistant is still on its way";
  pickUpBox(4);
  tap(customer->Object());
  EXPECT_EQ(game::shoe_holder::ShownIndex(&Hands(true)), 0) << "the second tap gives this box up too";
  frames(60);
  EXPECT_FALSE(broken) << Say(broken);
}

} // namespace
