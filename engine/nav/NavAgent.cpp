#include "engine/nav/NavAgent.h"

// Skeleton: the crowd is not wired yet.

namespace engine {

ENGINE_REGISTER_COMPONENT(NavAgent);

void NavAgent::Describe(TypeBuilder<NavAgent>& type) {
  type.Name("NavAgent");
  type.Field<&NavAgent::Speed>("Speed");
  type.Field<&NavAgent::Acceleration>("Acceleration");
  type.Field<&NavAgent::StoppingDistance>("StoppingDistance");
  type.Field<&NavAgent::AngularSpeed>("AngularSpeed");
  type.Field<&NavAgent::Radius>("Radius");
  type.Field<&NavAgent::Height>("Height");
}

bool NavAgent::SetDestination(const glm::vec3& target) {
  destination_ = target;
  pathRequested_ = true;
  return true;
}

void NavAgent::SetStopped(bool stopped) { stopped_ = stopped; }

void NavAgent::ResetPath() {
  hasPath_ = false;
  pathRequested_ = false;
}

float NavAgent::RemainingDistance() const { return 0.0F; }

void NavAgent::OnActivate() {}
void NavAgent::OnDeactivate() {}

} // namespace engine
