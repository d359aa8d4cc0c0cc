#pragma once
// Animator: a character's animation state machine, driven by integer parameters
// (the game uses one, "Equals"). A state is entered when its parameter equals the
// state's value; what a state looks like (a walk, a carry pose) is data the drawing
// reads, never game logic.
//
//   animator->SetInteger("Equals", 3);   // takes effect at once: CurrentState() is the state of 3
//
// Scene settings: `Parameter` names the parameter the states test, `States` and
// `StateValues` pair each state's name with the value that leads to it; the first
// state is the entry state. A value no state has keeps the current state, and so
// does the value of the state already current (its StateTime goes on).
//
// Impossible data is logged at creation with the object's name and made safe:
// lists of different lengths pair only as far as both go (a state without a
// value is never entered but as the entry state); of two states with one value,
// the first is entered.
//
// StateTime counts game time over the frames after the one the state was entered
// in, whenever in that frame the value was set; it holds while the time scale is
// 0 and while the animator is not active. Switching the animator off and on keeps
// its parameters and state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
  static void Describe(TypeBuilder<Animator>& type);

  std::string Parameter = "Equals";
  std::vector<std::string> States;
  std::vector<std::int32_t> StateValues;

  // Unknown parameters read 0; setting one creates it.
  void SetInteger(std::string_view name, std::int32_t value);
  std::int32_t GetInteger(std::string_view name) const;

  // The current state's name; empty when there are no states.
  const std::string& CurrentState() const;
  // Game seconds spent in the current state.
  float StateTime() const { return stateTime_; }

  void OnCreate() override;
  void OnFrame() override;

private:
  struct Value {
    std::string name;
    std::int32_t value = 0;
  };
  void Enter(std::size_t state);

  std::vector<Value> values_;
  std::size_t state_ = 0;
  float stateTime_ = 0.0F;
  std::uint64_t enteredFrame_ = 0; // the clock's frame the current state began in
};

} // namespace engine
