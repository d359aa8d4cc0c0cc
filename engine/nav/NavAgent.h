#pragma once
// NavAgent: walks its object over the scene's navigation mesh (Navigation.h).
//
//   agent->SetDestination(marker.Position());   // snapped to the nearest point on the mesh
//   ... each frame, at the Simulation slot, the crowd moves the object and turns it
//   toward its motion; at its destination (within StoppingDistance) it stops by itself.
//
// The object's transform stays the one source of truth for its position: a stopped
// agent, or one without a path, never writes it, and follows it instead (so a tween
// or a direct write can move a character, and its next walk starts from there).
// Standing still, it is out of the crowd: walkers go round it where there is room
// and, where there is none, pass it rather than wait behind it, since it could
// never step aside.
// The object's height is the floor's, not the mesh surface's. A walk that starts
// off the mesh (a customer out in the street) starts from the mesh's nearest point.
// Near its destination an agent stops steering round others and comes straight in,
// so that a marker by a shelf or among waiting customers is reached; over its last
// quarter unit it slides without turning, so a facing given on arrival holds.
//
// Deactivating the agent takes it out of the crowd and ends its walk; activating
// it puts it back where its object stands. Impossible settings (a speed of 0, a
// NaN) are logged once, naming the object, and the default is used instead.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class Navigation;

class NavAgent : public Component {
public:
  static void Describe(TypeBuilder<NavAgent>& type);

  static constexpr float kDefaultRadius = 0.3F;    // what a walker takes up unless a scene says
  static constexpr float kOffFloorDistance = 0.1F; // world units, 3D: a target farther off the floor is said

  // Scene settings.
  float Speed = 3.5F;            // world units per second [Limit: > 0]
  float Acceleration = 8.0F;     // world units per second squared [Limit: > 0]
  float StoppingDistance = 0.0F; // the walk ends this near its destination [Limit: >= 0]
  float AngularSpeed = 120.0F;   // turning speed, degrees per second [Limit: > 0]
  float Radius = kDefaultRadius; // world units [Limit: > 0]
  float Height = 2.0F;           // world units [Limit: > 0]
  // Facing further than this from the way its path leads, the agent stands and
  // turns before it walks on, so it never walks sideways or backwards; 180 walks
  // off at once and turns on the way. Degrees [Limit: 0 .. 180].
  float TurnOnTheSpotAbove = 180.0F;

  // Starts (or replaces) a walk to the point on the mesh nearest `target`. Returns
  // false, logged, when the agent is inactive or the scene has no mesh; the agent
  // then keeps what it had. A target off the floor (farther from it than
  // kOffFloorDistance, or the stopping distance if that is more), or one its floor
  // does not join, is walked toward as near as the floor allows, and said once per
  // agent: whatever waits for the walk to arrive there would wait for ever.
  bool SetDestination(const glm::vec3& target);
  // Starts (or replaces) a walk to the point `shortBy` short of `target`, on the
  // straight way from `target` to this agent, over the floor (a wall on that way
  // ends it at the wall). A follower sent after its leader so stops beside it, on
  // its own side, and never walks into the leader's spot; one already nearer than
  // `shortBy` stays where it stands. Refused, logged, as SetDestination.
  bool SetDestinationShortOf(const glm::vec3& target, float shortBy);
  // Where the current or last walk leads: snapped to the mesh, at the floor's height.
  glm::vec3 Destination() const { return destination_; }
  // A stopped agent keeps its path but does not move; clearing the flag walks on
  // from wherever its object is then.
  bool IsStopped() const { return stopped_; }
  void SetStopped(bool stopped);
  // Ends the walk: no path, no motion; the destination is kept for reading.
  void ResetPath();
  bool HasPath() const { return hasPath_; }
  glm::vec3 Velocity() const { return velocity_; }
  // Straight-line distance left to the destination; 0 without a path.
  float RemainingDistance() const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

private:
  friend class Navigation;

  // The settings as the crowd uses them: each impossible one replaced by its default.
  struct Used {
    float speed, acceleration, stoppingDistance, angularSpeed, radius, height, turnOnTheSpotAbove;
  };
  Used UsedSettings() const;
  Navigation* FindNavigation(const char* what) const;
  // A walk to `target`, or to the point `*shortBy` short of it.
  bool StartWalk(const glm::vec3& target, const float* shortBy);

  glm::vec3 destination_{0.0F};
  glm::vec3 meshTarget_{0.0F}; // the destination on the mesh surface, where the crowd aims
  glm::vec3 velocity_{0.0F};
  bool stopped_ = false;
  bool hasPath_ = false;
  int crowdIndex_ = -1; // the agent's slot in the crowd, -1 when not in it
  // One bit per setting already logged as impossible, and one per refusal said
  // (a walk asked for while inactive, to nowhere on the mesh, with no path): each
  // cause is said once, however often a follower asks again.
  mutable unsigned reported_ = 0;
  static constexpr unsigned kSaidInactive = 1U << 16;
  static constexpr unsigned kSaidNoMesh = 1U << 17;
  static constexpr unsigned kSaidNoPath = 1U << 18;
  static constexpr unsigned kSaidOffFloor = 1U << 19;
  static constexpr unsigned kSaidUnreachable = 1U << 20;
  // True the first time for `cause`: the line is to be written.
  bool FirstTime(unsigned cause) const {
    const bool first = (reported_ & cause) == 0;
    reported_ |= cause;
    return first;
  }
};

} // namespace engine
