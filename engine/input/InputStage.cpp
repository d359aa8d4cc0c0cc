#include "engine/input/InputStage.h"

#include <cassert>

#include "engine/core/World.h"

namespace engine {
namespace {

InputStage* newest = nullptr;

} // namespace

InputStage::InputStage() : previous_(newest) { newest = this; }

InputStage::~InputStage() {
  assert(newest == this && "InputStage: end input stages in the reverse order they were made");
  newest = previous_;
}

// Real time: taps are timed the way a person makes them, whatever the time scale.
void InputStage::Step(World& world) { state_.Apply(world.GetClock().RealTime()); }

const InputState& Input() {
  static const InputState nothingDown;
  return newest != nullptr ? newest->State() : nothingDown;
}

} // namespace engine
