#pragma once
// InputStage: brings the queued input into the frame, at the Input slot.
//
//   engine::InputStage input;                       // outlives its registration
//   world.AddStage(engine::StageSlot::Input, input);  // first at the slot
//   backend queues events into input.State() between frames
//   game components read engine::Input() in their frame steps
//
// The stage applies the queue before anything else at the Input slot, so a press
// dispatch added after it reads the same frame's state as every component does.
// Input() is the state of the newest live stage, or a state with nothing down when
// there is none (a test without input, a tool).

#include <glm/vec2.hpp>

#include "engine/core/FrameStage.h"
#include "engine/input/InputState.h"

namespace engine {

class RecordWriter;

class InputStage final : public FrameStage {
public:
  InputStage();
  ~InputStage() override;
  InputStage(const InputStage&) = delete;
  InputStage& operator=(const InputStage&) = delete;

  InputState& State() { return state_; }
  const InputState& State() const { return state_; }

  // Writes every frame from the next one on into `record` (nullptr stops): the
  // events the state takes, the window's size when it changed, and the frame's
  // real seconds as the clock took them. Here, first in the frame, is where a
  // game's input and time enter it; the record's writer must outlive the recording.
  void Record(RecordWriter* record);

  void Step(World& world) override;

private:
  InputState state_;
  RecordWriter* record_ = nullptr;
  glm::ivec2 recordedSize_{0, 0};
  InputStage* previous_;
};

const InputState& Input();

} // namespace engine
