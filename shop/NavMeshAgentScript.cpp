/*
 * Resolves the goal handle and the NavAgent beside this component in the start step, then gives a
 * single walk order to the position read at that moment.
 */
#include "shop/NavMeshAgentScript.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"

namespace game {

ENGINE_REGISTER_COMPONENT(NavMeshAgentScript);

void NavMeshAgentScript::Describe(engine::TypeBuilder<NavMeshAgentScript>& type) {
  type.Name("NavMeshAgentScript");
  type.Field<&NavMeshAgentScript::goal>("goal");
}

void NavMeshAgentScript::OnStart() {
  const engine::SceneObject* target = goal.Get();
  engine::NavAgent* agent = Object().GetComponent<engine::NavAgent>();
  // Either one missing ends the step; with both missing, the message names just the goal.
  if (target == nullptr || agent == nullptr) {
    engine::log::Error(fmt::format("NavMeshAgentScript on '{}': {}; it stays", Object().Name(),
                                   target == nullptr ? "goal is not set" : "no NavAgent on the object"));
    return;
  }
  // SetDestination says itself why it refuses (no mesh, an inactive agent).
  agent->SetDestination(target->Position());
}

} // namespace game
