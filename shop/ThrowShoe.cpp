/*
 * Looks up the RigidBody on its own object at the start step and pushes it once along local z, or
 * logs an error when there is none.
 */
#include "shop/ThrowShoe.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ThrowShoe);

void ThrowShoe::Describe(engine::TypeBuilder<ThrowShoe>& type) { type.Name("ThrowShoe"); }

void ThrowShoe::OnStart() {
  rb = Object().GetComponent<engine::RigidBody>();
  engine::RigidBody* body = rb.Get();
  if (body == nullptr) {
    engine::log::Error(fmt::format("ThrowShoe on '{}': no RigidBody on the object; no push", Object().Name()));
    return;
  }
  body->AddRelativeForce({0.0F, 0.0F, kPush});
}

} // namespace game
