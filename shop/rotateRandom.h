#pragma once
// rotateRandom: a prop that spins about one of its own axes, drawn once at its
// start step from engine::Random (0 x, 1 y, 2 z), by 2 degrees every frame. The
// turn is per frame, not per second: a faster frame rate spins it faster, and it
// spins on while the game is paused.

#include <cstdint>

#include "engine/core/Component.h"

namespace game {

class rotateRandom : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<rotateRandom>& type);

  static constexpr float kDegreesPerFrame = 2.0F;

  void OnStart() override;
  void OnFrame() override;

  // The drawn axis: 0 x, 1 y, 2 z; 0 until the start step.
  std::int32_t SpinAxis() const { return randRot; }

private:
  std::int32_t randRot = 0;
};

} // namespace game
