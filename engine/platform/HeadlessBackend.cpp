/*
 * Drives the loop without devices: NewFrame counts down the frames and feeds any script, and every
 * frame lasts the same step.
 */
#include "engine/platform/HeadlessBackend.h"

#include <cassert>

#include "engine/input/ScriptedInput.h"

namespace engine {

HeadlessBackend::HeadlessBackend(float step, std::uint64_t frames) : step_(step), framesLeft_(frames) {
  assert(step > 0.0F && "HeadlessBackend: the step must be a positive number of seconds");
}

bool HeadlessBackend::Init(World& /*world*/) { return true; }

bool HeadlessBackend::NewFrame(World& /*world*/) {
  // Checked before the script is fed, so the call that ends the run consumes no scripted frame.
  if (framesLeft_ == 0) return false;
  --framesLeft_;
  if (script_ != nullptr) script_->FeedNextFrame(*input_);
  return true;
}

void HeadlessBackend::Play(ScriptedInput& script, InputState& input) {
  script_ = &script;
  input_ = &input;
}

void HeadlessBackend::Present(World& /*world*/) {}

void HeadlessBackend::Shutdown(World& /*world*/) {}

} // namespace engine
