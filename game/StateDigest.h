#pragma once
// StateDigest: what of a game must come out the same when it is played again,
// read from the world by name, so that a replay that parts from its record can
// say which object and which value parted first.
//
// Items, in this order (values have no spaces; positions in world units):
// - every object, depth first in scene order: "<path>/object" = "<active>@x,y,z",
//   active 1 or 0 (its own switch), its world position rounded to 1 mm; a path is
//   the names from the root, "#k" after a name that a sibling before it shares;
// - every customer: "<path>/status" (0 walking in ... 5 leaving angry) and
//   "<path>/patience" (rounded to 0.001);
// - the assistant: "<path>/flags" (under move, holding a shoe, holding a box as
//   three 0/1 digits), "<path>/shoe" and "<path>/box" (the held indices);
// - the level: "level/cash", "level/timer" (seconds left, to 0.001),
//   "level/customers" (on screen so far), "level/served", "level/angry",
//   "game/running", "game/won", "game/lost", "game/timer" (0/1 each);
// - "pages": one 0/1 digit per page of the UI manager, the HUD first;
// - "time scale".
//
//   auto items = game::TakeStateDigest(world);
//
//   game::DigestSchedule schedule;               // when a record takes one
//   world.Frame(step);
//   if (schedule.Due(world)) writer.Digest(frame, time, game::TakeStateDigest(world));
//
// A digest is due after the first frame of every scene load (a level's start),
// after the frame a level is decided (its end; the result page follows), and
// every kEverySeconds of game time in between.

#include <vector>

#include "engine/core/Handle.h"
#include "engine/input/InputRecord.h"

namespace engine {
class World;
} // namespace engine

namespace game {

class GameManager;

// Fills `items`, reusing the room its strings have, so that a digest taken every
// few seconds allocates nothing once the game is steady.
void TakeStateDigest(engine::World& world, std::vector<engine::DigestItem>& items);
std::vector<engine::DigestItem> TakeStateDigest(engine::World& world);

class DigestSchedule {
public:
  static constexpr double kEverySeconds = 5.0; // game seconds

  // After a frame: whether its digest is due. Call once per frame.
  bool Due(const engine::World& world);

private:
  engine::Handle<GameManager> level_; // the game manager of the scene the last digest saw
  double lastAt_ = 0.0;
  bool resultShown_ = false;
  bool started_ = false;
};

} // namespace game
