#pragma once
// HeadlessBackend: no window, no devices; a fixed step for a set number of frames.
// Scripted input, when given, is fed one frame's events before each frame, the
// way a window's event pump feeds a player's.

#include <cstdint>

#include "engine/platform/Backend.h"

namespace engine {

class InputState;
class ScriptedInput;

class HeadlessBackend final : public Backend {
public:
  // Runs `frames` frames of `step` seconds each. [Limit: step > 0]
  HeadlessBackend(float step, std::uint64_t frames);

  bool Init(World& world) override;
  bool NewFrame(World& world) override;
  float FrameSeconds() const override { return step_; }
  void Present(World& world) override;
  void Shutdown(World& world) override;

  // Both must outlive the run, or be replaced first; the script plays on until done.
  void Play(ScriptedInput& script, InputState& input);

private:
  float step_;
  std::uint64_t framesLeft_;
  ScriptedInput* script_ = nullptr;
  InputState* input_ = nullptr;
};

} // namespace engine
