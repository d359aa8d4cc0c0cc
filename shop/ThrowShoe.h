#pragma once
// ThrowShoe: a physical shoe prop that is pushed once when it starts: a force of
// 380 along its own forward axis (+z, turned by its rotation at the start), for one
// physics step as every force is. How far it flies is the body's mass and drag.
// Without a RigidBody on its own object it says so once and stays where it is.
// (It has no per-frame step: there is nothing to do after the push.)

#include "engine/core/Component.h"
#include "engine/physics/RigidBody.h"

namespace game {

class ThrowShoe : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<ThrowShoe>& type);

  static constexpr float kPush = 380.0F; // force along the shoe's own +z

  void OnStart() override;

private:
  engine::Handle<engine::RigidBody> rb;
};

} // namespace game
