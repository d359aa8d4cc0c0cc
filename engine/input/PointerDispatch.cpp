#include "engine/input/PointerDispatch.h"

// Skeleton: no presses reach the scene yet.

namespace engine {

void PointerDispatch::Step(World& /*world*/) {}

void PointerDispatch::OnSceneUnload(World& /*world*/) {
  pressed_ = {};
  button_ = {};
  over_ = false;
}

} // namespace engine
