#pragma once
// HeadlessBackend: no window, no devices; a fixed step for a set number of frames.

#include <cstdint>

#include "engine/platform/Backend.h"

namespace engine {

class HeadlessBackend final : public Backend {
public:
  // Runs `frames` frames of `step` seconds each. [Limit: step > 0]
  HeadlessBackend(float step, std::uint64_t frames);

  bool Init(World& world) override;
  bool NewFrame(World& world) override;
  float FrameSeconds() const override { return step_; }
  void Present(World& world) override;
  void Shutdown(World& world) override;

private:
  float step_;
  std::uint64_t framesLeft_;
};

} // namespace engine
