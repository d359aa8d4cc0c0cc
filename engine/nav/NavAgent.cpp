/*
 * Holds one agent's walking settings and its current goal, and hands the moving itself to the
 * world's Navigation stage. A destination is first resolved to a mesh point and a floor point,
 * then stored, then the stage is told to walk. Stopping keeps the goal, while resetting or
 * deactivating drops it. Activation enters the agent into the stage and deactivation takes it out,
 * so the stage is looked up anew at each step and may be absent.
 */
#include "engine/nav/NavAgent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/nav/Navigation.h"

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
  type.Field<&NavAgent::TurnOnTheSpotAbove>("TurnOnTheSpotAbove");
}

// Returns the settings with each impossible value replaced by the one a fresh NavAgent has; the
// public fields stay as they were set.
NavAgent::Used NavAgent::UsedSettings() const {
  const NavAgent defaults;
  Used used{};
  int bit = 0;
  // `rule` says what a good value is, for the log: "above 0", "from 0 to 180".
  auto pick = [&](float value, float fallback, bool good, const char* name, const char* rule) {
    // Infinity passes a test such as "above 0", so finiteness is checked for every setting here.
    good = good && std::isfinite(value);
    // Bits follow the order of the calls below: Speed takes 1, Acceleration 2, StoppingDistance 4.
    const unsigned mask = 1U << bit++;
    if (good) {
      // A good value clears its bit, so a setting that goes bad again later is logged again, while
      // one that stays bad is logged once.
      reported_ &= ~mask;
      return value;
    }
    if ((reported_ & mask) == 0) {
      reported_ |= mask;
      log::Error(fmt::format("navigation: agent '{}' has {} {} (it must be {}); using {}", Object().Name(), name, value,
                             rule, fallback));
    }
    return fallback;
  };
  used.speed = pick(Speed, defaults.Speed, Speed > 0.0F, "Speed", "above 0");
  used.acceleration = pick(Acceleration, defaults.Acceleration, Acceleration > 0.0F, "Acceleration", "above 0");
  used.stoppingDistance =
      pick(StoppingDistance, defaults.StoppingDistance, StoppingDistance >= 0.0F, "StoppingDistance", "at least 0");
  used.angularSpeed = pick(AngularSpeed, defaults.AngularSpeed, AngularSpeed > 0.0F, "AngularSpeed", "above 0");
  used.radius = pick(Radius, defaults.Radius, Radius > 0.0F, "Radius", "above 0");
  used.height = pick(Height, defaults.Height, Height > 0.0F, "Height", "above 0");
  used.turnOnTheSpotAbove =
      pick(TurnOnTheSpotAbove, defaults.TurnOnTheSpotAbove, TurnOnTheSpotAbove >= 0.0F && TurnOnTheSpotAbove <= 180.0F,
           "TurnOnTheSpotAbove", "from 0 to 180");
  return used;
}

// `what` completes the log line; nullptr means a missing stage is acceptable to the caller and
// goes unlogged.
Navigation* NavAgent::FindNavigation(const char* what) const {
  Navigation* navigation = GetWorld().FindStage<Navigation>();
  if (navigation == nullptr && what != nullptr)
    log::Error(fmt::format("navigation: agent '{}' {}, but its world runs no Navigation stage", Object().Name(), what));
  return navigation;
}

bool NavAgent::SetDestination(const glm::vec3& target) { return StartWalk(target, nullptr); }

bool NavAgent::SetDestinationShortOf(const glm::vec3& target, float shortBy) { return StartWalk(target, &shortBy); }

// A null `shortBy` aims at the target itself, otherwise at a point found by StandOff from the
// agent's position. Each failure returns before the goal is written, so an earlier walk keeps its
// goal.
bool NavAgent::StartWalk(const glm::vec3& target, const float* shortBy) {
  if (!IsActive()) {
    if (FirstTime(kSaidInactive))
      log::Error(
          fmt::format("navigation: agent '{}' was given a destination while inactive; it keeps none", Object().Name()));
    return false;
  }
  Navigation* navigation = FindNavigation("was given a destination");
  if (navigation == nullptr) return false;
  glm::vec3 onMesh{0.0F};
  glm::vec3 onFloor{0.0F};
  const bool found = shortBy != nullptr
                         ? navigation->StandOff(GetWorld(), target, Object().Position(), *shortBy, onMesh, onFloor)
                         : navigation->Snap(GetWorld(), target, onMesh, onFloor);
  if (!found) {
    if (FirstTime(kSaidNoMesh))
      log::Error(fmt::format("navigation: agent '{}' cannot go to ({}, {}, {}): no mesh lies near it", Object().Name(),
                             target.x, target.y, target.z));
    return false;
  }
  // A stand-off point is meant to lie away from the target, so only exact destinations are
  // checked. FirstTime comes last in the condition so it is asked only when there is something to
  // report.
  if (const float off = glm::distance(onFloor, target);
      shortBy == nullptr && off > std::max(UsedSettings().stoppingDistance, kOffFloorDistance) &&
      FirstTime(kSaidOffFloor))
    log::Error(fmt::format("navigation: agent '{}' was sent to ({}, {}, {}), {:.2f} off the floor; it walks to the "
                           "floor's nearest point ({:.2f}, {:.2f}, {:.2f}) and comes no nearer",
                           Object().Name(), target.x, target.y, target.z, off, onFloor.x, onFloor.y, onFloor.z));
  // The goal is complete before Walk receives the agent.
  meshTarget_ = onMesh;
  destination_ = onFloor;
  hasPath_ = true;
  // A stopped agent only remembers the goal; SetStopped(false) starts the walk.
  if (!stopped_) navigation->Walk(*this);
  return true;
}

void NavAgent::SetStopped(bool stopped) {
  // The exchange stores the new flag even when nothing else follows, so stopping an agent without
  // a path still holds back its next destination.
  if (std::exchange(stopped_, stopped) == stopped || !hasPath_ || !IsActive()) return;
  Navigation* navigation = FindNavigation(nullptr);
  if (navigation == nullptr) return;
  // Cleared in both directions, so a resumed walk starts from rest.
  velocity_ = glm::vec3(0.0F);
  if (stopped)
    navigation->Halt(*this);
  else
    navigation->Walk(*this);
}

// The stopped flag is left alone: an agent stopped before the reset still waits after its next
// destination.
void NavAgent::ResetPath() {
  hasPath_ = false;
  velocity_ = glm::vec3(0.0F);
  if (Navigation* navigation = FindNavigation(nullptr)) navigation->Halt(*this);
}

// Straight-line distance, not the length of the path: from (0, 0, 0) to (3, 0, 4) it is 5 whatever
// stands between.
float NavAgent::RemainingDistance() const { return hasPath_ ? glm::distance(Object().Position(), destination_) : 0.0F; }

// A scene file's impossible setting is named when the scene loads, not at the first walk.
void NavAgent::OnCreate() { UsedSettings(); }

void NavAgent::OnActivate() {
  if (Navigation* navigation = FindNavigation(nullptr)) navigation->Enter(*this);
}

void NavAgent::OnDeactivate() {
  // The goal is dropped here, so a reactivated agent stands until it gets a new destination.
  hasPath_ = false;
  velocity_ = glm::vec3(0.0F);
  if (Navigation* navigation = FindNavigation(nullptr)) navigation->Leave(*this);
}

} // namespace engine
