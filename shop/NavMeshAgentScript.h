#pragma once
// NavMeshAgentScript: sends the NavAgent on its own object, once at its start
// step, to where `goal` stands then. A later move of the goal is not followed.
// A goal or agent that is missing is logged and nothing walks.

#include "engine/core/Component.h"

namespace game {

class NavMeshAgentScript : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<NavMeshAgentScript>& type);

  engine::Handle<engine::SceneObject> goal; // the destination, read at the start step

  void OnStart() override;
};

} // namespace game
