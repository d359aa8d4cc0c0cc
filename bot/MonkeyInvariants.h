#pragma once
// MonkeyInvariants: what must hold after every frame of the game scene, however
// it is played. The monkey checks them after each of its frames and stops at the
// first one broken. They read the game through its public components and
// class-wide instances (GameManager, LevelController, PlayerController,
// CustomerScript, the storage place, the open boxes, the main camera), never
// through the screen, and change nothing.
//
//   bot::MonkeyInvariants invariants;
//   world.Frame(seconds);
//   if (std::optional<bot::Broken> broken = invariants.Check(world, stages.input.State())) stop(*broken);
//
// The invariants, by the name a broken one reports:
//   counts     progress and level counts within their ranges: never negative, never past
//              what the level holds, the HUD's counts whole and not negative; coins and the
//              level count never go back (a wrap past the 32-bit limit would)
//   hands      the assistant's hands show at most one shoe and at most one box, not both;
//              every place of the packing cycle shows at most one model
//   packing    a box leaves the table, the hands or the storage place only into one of them
//              or a customer's hands, or where the game gives it up by design (a greeting
//              with a box in hand, the stored box the carried one replaces, the packed box
//              last chosen for pick-up as the stored one is taken); none appears but out of
//              a packing (or a put-down that a greeting overtook); the storage place keeps
//              the index of the box it shows; a shoe leaves
//              the hands only on a frame with a tap or into an open box; a shoe packed comes
//              out as a packed box within kPackingBound game seconds
//   finite     every object's pose and the clock are numbers; the time scale is 0 or 1
//   camera     the main camera's orthographic size within CameraScript's limits
//   save       the save file reads as good and holds the game manager's progress (after
//              ExpectOwnSave, from the next scene load on)
//   customers  no customer spends more than kStepBound seconds of play in one step of its
//              road, except following the assistant, which the level's end bounds
//   walks      the assistant's walk to one destination ends within kWalkBound seconds of play
//   level      a level is decided by its time limit, kOverdueSeconds and kLevelSlack
//   objects    live objects and components after a load never exceed those of the layout's
//              first load after another scene, nor grow past kGrowthBound during a level;
//              tweens, sequences and delayed calls stay under kQueueBound
//
// "Seconds of play" count game time on frames the game runs (GameRunning): a paused
// game, or one waiting on its result page, holds every customer and timer.
//
// Limits: a check sees the state between frames only, so something broken and
// mended within one frame goes unseen. Everything it keeps refers to the scene by
// handles, and a new scene (a new GameManager) starts the per-level checks afresh.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "game/GameData.h"

namespace engine {
class InputState;
class World;
} // namespace engine
namespace game {
class CustomerScript;
class GameManager;
} // namespace game

namespace bot {

struct Broken {
  std::string invariant; // one of the names above
  std::string detail;    // what was seen, with the values
};

class MonkeyInvariants {
public:
  static constexpr double kPackingBound = 1.5; // game seconds from a shoe packed to its packed box
  static constexpr double kStepBound = 60.0;   // seconds of play in one step of a customer's road
  static constexpr double kWalkBound = 20.0;   // seconds of play; the longest walk across the shop takes about four
  static constexpr double kLevelSlack = 2.0;   // seconds of play past time limit and overdue wait
  static constexpr std::size_t kGrowthBound = 2000; // live objects and components above a level's load
  static constexpr std::size_t kQueueBound = 4096;  // tweens, parked sequences, delayed calls

  // Checks every invariant against the frame just played; the first broken one.
  // `input` is the input of that frame, whose release tells a tap.
  std::optional<Broken> Check(engine::World& world, const engine::InputState& input);

  // The save file was just written from outside the game (a chosen level); the
  // game's values match it again from the next scene load.
  void ExpectOwnSave() { ownSave_ = true; }

  std::uint64_t ChecksMade() const { return checks_; }

private:
  struct Held {
    std::int32_t count = 0;
    std::int32_t index = 0; // the first shown, 1-based; 0 when none
  };
  struct Floor {
    Held shoe, box, stored;
    std::vector<Held> packing, ready;
    std::vector<std::pair<engine::Handle<game::CustomerScript>, std::int32_t>> customerBoxes;
    engine::Handle<game::CustomerScript> engaged;
    std::int32_t engagedStatus = -1;
    bool chosenShown = false; // the packed box last chosen for pick-up stands on the table
  };
  struct Road {
    engine::Handle<game::CustomerScript> customer;
    std::string name;
    std::int32_t status = 0;
    double since = 0.0; // seconds of play when it took this step
  };

  void NewLevel(engine::World& world, game::GameManager& manager);
  std::optional<Broken> Counts(const game::GameManager& manager);
  std::optional<Broken> Hands(const Floor& now);
  std::optional<Broken> Packing(engine::World& world, const Floor& now, const engine::InputState& input);
  std::optional<Broken> Finite(engine::World& world);
  std::optional<Broken> CameraSize(engine::World& world);
  std::optional<Broken> Save(const game::GameManager& manager);
  std::optional<Broken> Customers();
  std::optional<Broken> Walk();
  std::optional<Broken> Level(const game::GameManager& manager);
  std::optional<Broken> Objects(engine::World& world);
  Floor Look() const;

  std::uint64_t checks_ = 0;
  engine::Handle<game::GameManager> manager_;
  std::int32_t layout_ = 0;
  bool ownSave_ = false;
  std::optional<game::GameData> lastProgress_;
  double played_ = 0.0; // seconds of play in this level
  std::optional<double> timeLimit_;
  std::optional<Floor> last_;
  std::vector<std::optional<double>> packedAt_; // game time a shoe went into open box i
  std::optional<double> walkSince_;             // seconds of play when the assistant's walk began
  glm::vec3 walkTo_{0.0F};                      // where that walk goes
  std::optional<double> givenUpAt_;             // game time a greeting last gave a carried box up
  std::vector<Road> roads_;
  std::size_t liveAtLoad_ = 0;
  std::uint64_t loads_ = 0;                // scene loads seen
  std::vector<std::size_t> firstLoadLive_; // by layout - 1; 0 before its first load after another scene
};

} // namespace bot
