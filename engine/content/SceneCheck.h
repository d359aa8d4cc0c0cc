#pragma once
// SceneCheck: what a scene file asks of the frame, checked before anything plays it.
//
//   CheckBudgets(document)          at every load: rigid bodies and agents within budget
//   CheckScene(document, rules)     at validation: the budgets, the navigation mesh's
//                                   limits, and every marker a character walks to
//
// Budgets count the scene's own objects with the largest of the templates its fields
// name (a game places one level layout at a time), active or not, since an inactive
// customer walks in later. CheckScene places each layout the rules name as the game
// does (a copy at the root, in its own pose) and builds the navigation mesh of the
// scene with it, from the transforms and floor and obstacle boxes alone: no component
// of the game runs, so a check reads and writes nothing of anyone's progress.
// A marker is good when the walkable floor lies within `arrival` of it: a character
// sent there stops at the floor's nearest point, and one that must come nearer than
// that to count as arrived would wait there for ever.

#include <string>
#include <vector>

#include "engine/content/SceneDocument.h"

namespace engine::content {

// Rigid bodies in one scene. Bodies piled in one place cost a frame far more than
// their number (every pair touches): 500 took 28 ms a frame and 354 MB, 200 have a
// first frame of 140 ms. The game's largest scene has 11 (the ten customers of the
// largest layout and a thrown shoe); 64 piled in one place have a worst frame of
// about 8 ms, half of one at 60 Hz (PileOfBodiesFrame in bench/PhysicsBench.cpp).
constexpr int kMaxRigidBodies = 64;
// Navigation agents in one scene: the crowd's room (Navigation::Settings), so every
// agent of a scene that loads finds a place in it. The largest scene has 11.
constexpr int kMaxNavAgents = 64;

struct SceneRules {
  // Fields ("Type.Field") holding the level layouts the game places in the scene, one
  // at a time; each is checked placed in the scene.
  std::vector<std::string> layoutFields;
  // Fields ("Type.Field") naming objects a character walks to.
  std::vector<std::string> walkTargetFields;
  // How near the floor a marker must be (world units): the nearest distance at
  // which the game counts a walk there as arrived.
  float arrival = 0.1F;
};

// Why the scene is past a budget, naming the file, the count and the budget; empty
// when it is within them.
std::string CheckBudgets(const SceneDocument& scene);

// Every fault of the scene, one message each, naming the file, the object and what
// is wrong; empty when it is good.
std::vector<std::string> CheckScene(const SceneDocument& scene, const SceneRules& rules);

} // namespace engine::content
