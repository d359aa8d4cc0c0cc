/*
 * Draws an axis once, then turns the object about it on every frame.
 */
#include "shop/rotateRandom.h"

#include <glm/vec3.hpp>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

namespace game {

ENGINE_REGISTER_COMPONENT(rotateRandom);

void rotateRandom::Describe(engine::TypeBuilder<rotateRandom>& type) { type.Name("rotateRandom"); }

void rotateRandom::OnStart() { randRot = engine::Random::Range(0, 3); }

void rotateRandom::OnFrame() {
  glm::vec3 turn{0.0F};
  // Used as a vector index, so randRot must stay within 0 to 2; 1 gives the turn (0, 2, 0).
  turn[randRot] = kDegreesPerFrame;
  Object().Rotate(turn);
}

} // namespace game
