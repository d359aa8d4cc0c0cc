#pragma once
// StateMotion: one part of a figure (a body, an arm, a head) moved by the state
// its character's Animator is in, by transform motion alone: a held turn for the
// state, a sway of turn about it and a bounce of position, all from the part's
// pose at creation. Walking, carrying, packing and an angry shake are each a few
// numbers per part in the scene file, not clips.
//
//   "type": "StateMotion", "fields": {"States": ["Walk", "Carry"], "Turn": [[0, 0, 0], [-70, 0, 0]],
//                                     "Swing": [[30, 0, 0], [0, 0, 0]], "Bob": [[0, 0, 0], [0, 0, 0]],
//                                     "Rate": [1.6, 0], "Phase": 0.5}
//
// Per frame, on game time (a time scale of 0 holds the part where it is), with t
// the seconds spent in the state and s = sin(2 pi (Rate t + Phase)):
//   local rotation = rest rotation * Euler(Turn + Swing s)
//   local position = rest position + Bob |s|    (a bounce: two rises per sway)
// A change of state eases from wherever the part was to the new state's motion
// over Blend seconds, so a carry pose is raised rather than snapped. A state not
// listed (or an object with no Animator on it or above it) brings the part back
// to rest and holds it there.
//
// The Animator is the nearest one on the part's object or its ancestors, found at
// creation. Lists of different lengths, and values that are not finite numbers,
// are logged with the object's name at creation: a missing or broken value is 0,
// so such a state keeps still in that respect. A negative Blend is taken as 0.

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class Animator;

class StateMotion : public Component {
public:
  static void Describe(TypeBuilder<StateMotion>& type);

  std::vector<std::string> States; // the Animator's state names this part moves in
  std::vector<glm::vec3> Turn;     // degrees, held in each state
  std::vector<glm::vec3> Swing;    // degrees, the sway's reach about Turn
  std::vector<glm::vec3> Bob;      // local units, the bounce's height along each axis
  std::vector<float> Rate;         // sways per second
  float Phase = 0.0F;              // of a sway, this part ahead of one at 0 (0.5: the opposite arm)
  float Blend = 0.15F;             // seconds [Limit: >= 0]

  void OnCreate() override;
  void OnFrame() override;

private:
  struct Offset {
    glm::vec3 turn{0.0F};     // degrees
    glm::vec3 position{0.0F}; // local units
  };
  Offset Motion(int state, float seconds) const;
  int StateIndex() const;

  Handle<Animator> animator_;
  glm::vec3 restPosition_{0.0F};
  glm::quat restRotation_{1.0F, 0.0F, 0.0F, 0.0F};
  int state_ = -1; // index into States; -1 stands still
  float seconds_ = 0.0F;
  Offset from_;  // where the part was when the state changed
  Offset shown_; // what was written last
  bool written_ = false;
};

} // namespace engine
