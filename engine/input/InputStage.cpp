#include "engine/input/InputStage.h"

#include <cassert>

#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputRecord.h"

namespace engine {
namespace {

InputStage* newest = nullptr;

} // namespace

InputStage::InputStage() : previous_(newest) { newest = this; }

InputStage::~InputStage() {
  assert(newest == this && "InputStage: end input stages in the reverse order they were made");
  newest = previous_;
}

void InputStage::Record(RecordWriter* record) {
  record_ = record;
  state_.RecordInto(record);
  recordedSize_ = {0, 0}; // a record says the size it starts at in its header
  if (record != nullptr) recordedSize_ = {screen::Width(), screen::Height()};
}

// Real time: taps are timed the way a person makes them, whatever the time scale.
void InputStage::Step(World& world) {
  if (record_ != nullptr) {
    const glm::ivec2 size{screen::Width(), screen::Height()};
    if (size != recordedSize_) record_->Resize(size);
    recordedSize_ = size;
    record_->Frame(world.GetClock().RealDeltaTime());
  }
  state_.Apply(world.GetClock().RealTime());
}

const InputState& Input() {
  static const InputState nothingDown;
  return newest != nullptr ? newest->State() : nothingDown;
}

} // namespace engine
