// The agents on the floor: who walks in the crowd, how walkers share the floor
// (the rule is at the top of Navigation.h), and how the crowd's motion reaches
// their objects.
#include <DetourCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/nav/NavigationImpl.h"

namespace engine {

using namespace nav_detail;

namespace {

// The crowd slows an agent down as it nears its target and would creep on for
// long; this near, the walk has arrived.
constexpr float kArrivedDistance = 0.01F;
// An object this far (world units, across the floor) from its crowd agent has been
// moved by others.
constexpr float kFollowDistance = 0.001F;
// Over the last stretch of a walk an agent slides into place without turning, so
// a facing that game code gives on arrival (toward a customer, a shelf) holds
// while the crowd settles the last few centimetres. World units.
constexpr float kSettleDistance = 0.25F;
// How far a walker's target may move in one go and still keep its path: a leader's
// step in a frame or two.
constexpr float kNudgeDistance = 0.5F;
// Held up: over a window of kHeldUpSeconds a walker made less than kHeldUpShare
// of the headway along its way that its speed allows.
constexpr float kHeldUpSeconds = 0.5F;
constexpr float kHeldUpShare = 0.25F;
// Headway a walker pressing through makes before it steers round others again:
// past whoever held it up. World units.
constexpr float kPressOnDistance = 1.0F;
// A walker turning on the spot creeps at this speed (world units per second): the
// crowd wants one above 0, and keeps its path.
constexpr float kTurningSpeed = 1e-3F;
// A walker pressing through looks out for no one: others within this range of it
// (world units) would still push it. The crowd wants a range above 0.
constexpr float kBlindRange = 0.01F;

// Which way along its path the walker is heading: toward the path's next corner,
// or its target before it has corners. Unit length across the floor, or zero.
glm::vec2 HeadingOf(const dtCrowdAgent& walker) {
  const float* toward = walker.ncorners > 0 ? walker.cornerVerts : walker.targetPos;
  const glm::vec2 way(toward[0] - walker.npos[0], toward[2] - walker.npos[2]);
  const float length = glm::length(way);
  return length > 1e-4F ? way / length : glm::vec2(0.0F);
}

// Which way the crowd means the walker to go: the velocity its last step chose
// (round others, past a near corner), or toward its path's next corner before it
// has chosen one.
glm::vec2 WayOf(const dtCrowdAgent& walker) {
  for (const float* velocity : {walker.nvel, walker.dvel}) {
    const glm::vec2 wanted(velocity[0], velocity[2]);
    const float length = glm::length(wanted);
    if (length > 1e-7F) return wanted / length;
  }
  return HeadingOf(walker);
}

// Degrees between a facing and a way across the floor; 0 without a way (or one too slow to tell).
float DegreesOff(const glm::vec3& forward, const glm::vec2& heading) {
  const glm::vec2 facing(forward.x, forward.z);
  const float length = glm::length(facing);
  const float way = glm::length(heading);
  if (length < 1e-4F || way < 1e-4F) return 0.0F;
  return glm::degrees(std::acos(std::clamp(glm::dot(facing / length, heading / way), -1.0F, 1.0F)));
}

} // namespace

float Navigation::Impl::DistanceToEnd(const NavAgent& agent, const dtCrowdAgent& crowdAgent) {
  return std::hypot(crowdAgent.npos[0] - agent.meshTarget_.x, crowdAgent.npos[2] - agent.meshTarget_.z);
}

bool Navigation::Impl::Arrived(const NavAgent& agent, const dtCrowdAgent& crowdAgent) {
  return DistanceToEnd(agent, crowdAgent) <= std::max(agent.UsedSettings().stoppingDistance, kArrivedDistance);
}

// Avoidance keeps an agent its radius off the mesh's edges, which already lie an
// agent's radius off every obstacle: near its destination the agent comes straight
// in, or a marker by a shelf, or among waiting customers, could never be reached.
// There is no separation: a push from characters metres away is what pinned a
// walker against its follower, and nothing may count on it to break a jam.
dtCrowdAgentParams Navigation::Impl::ParamsOf(const NavAgent& agent, bool nearDestination, bool pressingOn,
                                              bool turning) const {
  const NavAgent::Used used = agent.UsedSettings();
  dtCrowdAgentParams params{};
  params.radius = used.radius;
  params.height = used.height;
  params.maxAcceleration = used.acceleration;
  params.maxSpeed = turning ? kTurningSpeed : used.speed;
  params.collisionQueryRange = pressingOn ? kBlindRange : used.radius * 12.0F;
  params.pathOptimizationRange = used.radius * 30.0F;
  params.separationWeight = 0.0F;
  const bool avoids = !nearDestination && !pressingOn;
  params.updateFlags = static_cast<unsigned char>(DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                                  DT_CROWD_OPTIMIZE_TOPO | (avoids ? DT_CROWD_OBSTACLE_AVOIDANCE : 0));
  params.obstacleAvoidanceType = 0;
  params.queryFilterType = 0;
  return params;
}

// Puts the crowd agent where the object stands (its nearest mesh point); a crowd
// agent cannot be moved in place, so it leaves and joins again. An object far off
// the mesh leaves its crowd agent off it too (where it stands in no one's way),
// unless it is about to walk: then it starts from the nearest point of the mesh.
void Navigation::Impl::PlaceAtObject(Entry& entry, NavAgent& agent, bool aboutToWalk) {
  if (!crowd) return;
  const glm::vec3 at = agent.Object().Position();
  if (entry.crowdIndex >= 0) {
    const dtCrowdAgent* current = crowd->getAgent(entry.crowdIndex);
    const float dx = current->npos[0] - at.x;
    const float dz = current->npos[2] - at.z;
    const bool onMesh = current->state == DT_CROWDAGENT_STATE_WALKING;
    if ((onMesh || !aboutToWalk) && dx * dx + dz * dz <= kFollowDistance * kFollowDistance) return;
    crowd->removeAgent(entry.crowdIndex);
    entry.crowdIndex = -1;
  }
  dtPolyRef ref = 0;
  glm::vec3 onMesh = at;
  const bool found =
      aboutToWalk ? NearestAnywhere(at, ref, onMesh) : NearestOnMesh(at, glm::vec3(2.0F, 4.0F, 2.0F), ref, onMesh);
  if (!found) onMesh = at;
  const dtCrowdAgentParams params = ParamsOf(agent, false, false, false);
  entry.crowdIndex = crowd->addAgent(&onMesh.x, &params);
  agent.crowdIndex_ = entry.crowdIndex;
  entry.windowSeconds = entry.headway = entry.possible = entry.pressOn = 0.0F;
  if (entry.crowdIndex < 0 && !std::exchange(crowdFullLogged, true))
    log::Error(fmt::format("navigation: the crowd is full ({} agents); '{}' does not walk, nor does any other past "
                           "them in this scene",
                           settings.maxAgents, agent.Object().Name()));
}

// A follower re-aims at its leader every frame. A new path each time would make
// the crowd rebuild the walker's wall boundary each frame too (its costliest
// query); a small move of the target slides the end of the corridor over the
// floor instead, as long as nothing stands between the old end and the new.
bool Navigation::Impl::NudgeTarget(Entry& entry, NavAgent& agent) {
  dtCrowdAgent& walker = *crowd->getEditableAgent(entry.crowdIndex);
  if (walker.state != DT_CROWDAGENT_STATE_WALKING || walker.targetState != DT_CROWDAGENT_TARGET_VALID || walker.partial)
    return false;
  const glm::vec3 wanted = agent.meshTarget_;
  const float dx = wanted.x - walker.targetPos[0];
  const float dz = wanted.z - walker.targetPos[2];
  if (dx * dx + dz * dz > kNudgeDistance * kNudgeDistance) return false;
  if (!walker.corridor.moveTargetPosition(&wanted.x, query.get(), &filter)) return false;
  const float* end = walker.corridor.getTarget();
  if (std::hypot(end[0] - wanted.x, end[2] - wanted.z) > kArrivedDistance) return false; // a wall in the way: plan anew
  walker.targetRef = walker.corridor.getLastPoly();
  walker.targetPos[0] = end[0];
  walker.targetPos[1] = end[1];
  walker.targetPos[2] = end[2];
  agent.meshTarget_ = glm::vec3(end[0], end[1], end[2]);
  return true;
}

void Navigation::Impl::TakeOut(Entry& entry, NavAgent& agent) {
  if (crowd && entry.crowdIndex >= 0) crowd->removeAgent(entry.crowdIndex);
  entry.crowdIndex = -1;
  agent.crowdIndex_ = -1;
}

void Navigation::Impl::EndWalk(Entry& entry, NavAgent& agent) {
  agent.hasPath_ = false;
  agent.velocity_ = glm::vec3(0.0F);
  entry.windowSeconds = entry.headway = entry.possible = entry.pressOn = 0.0F;
  if (crowd && entry.crowdIndex >= 0) crowd->resetMoveTarget(entry.crowdIndex);
}

// Writes the crowd's motion to the object: position on the floor, and a turn
// about y toward the motion (standing, toward its way) at the agent's turning speed.
void Navigation::Impl::Move(NavAgent& agent, const dtCrowdAgent& crowdAgent, bool turning, float dt) const {
  SceneObject& object = agent.Object();
  const glm::vec3 onMesh(crowdAgent.npos[0], crowdAgent.npos[1], crowdAgent.npos[2]);
  object.SetPosition(glm::vec3(onMesh.x, FloorHeight(onMesh), onMesh.z));
  agent.velocity_ = glm::vec3(crowdAgent.vel[0], 0.0F, crowdAgent.vel[2]);
  const glm::vec2 way = turning ? WayOf(crowdAgent) : glm::vec2(agent.velocity_.x, agent.velocity_.z);
  if (glm::dot(way, way) < 1e-6F) return;
  if (DistanceToEnd(agent, crowdAgent) <= kSettleDistance) return;
  const glm::vec3 forward = object.Forward();
  const float have = std::atan2(forward.x, forward.z);
  const float want = std::atan2(way.x, way.y);
  float turn = std::remainder(want - have, 2.0F * glm::pi<float>());
  const float most = glm::radians(agent.UsedSettings().angularSpeed) * dt;
  turn = std::clamp(turn, -most, most);
  object.SetRotation(glm::angleAxis(have + turn, glm::vec3(0.0F, 1.0F, 0.0F)));
}

// Characters standing still are out of the crowd (see Step), so nothing in it
// keeps a walker from passing through one. After the crowd's step a walker that
// has entered a standing character's disc steps sideways, across its own way,
// over the floor, by at most twice the step its speed allows (once would let
// one walking straight at a character sink a quarter of the way in), so it
// slides round where there is room. Never backwards: in a lane too narrow to go
// round, the floor's edge holds it and it passes through as before, rather than
// wait for ever. A walk whose destination lies in such a disc (a follower at its
// leader, a serving spot by its customer) is let through: it could never arrive.
void Navigation::Impl::KeepClearOfStanding(Entry& entry, NavAgent& agent, float dt) {
  dtCrowdAgent& walker = *crowd->getEditableAgent(entry.crowdIndex);
  const glm::vec2 velocity{walker.vel[0], walker.vel[2]};
  const float speed = glm::length(velocity);
  if (speed < 1e-4F) return;
  const glm::vec2 ahead = velocity / speed;
  glm::vec2 at{walker.npos[0], walker.npos[2]};
  const glm::vec2 target{agent.meshTarget_.x, agent.meshTarget_.z};
  const float radius = agent.UsedSettings().radius;
  float budget = 2.0F * agent.UsedSettings().speed * dt;
  bool stepped = false;
  for (const Entry& other : agents) {
    if (budget <= 0.0F) break;
    if (other.crowdIndex >= 0) continue; // in the crowd, so not standing
    const NavAgent* standing = other.agent.Get();
    if (standing == nullptr || standing == &agent || !standing->IsActive()) continue;
    const glm::vec3 where = standing->Object().Position();
    const glm::vec2 centre{where.x, where.z};
    const float clear = radius + standing->UsedSettings().radius;
    const glm::vec2 away = at - centre;
    if (glm::dot(away, away) >= clear * clear || glm::distance(target, centre) < clear) continue;
    // The side of the way it is already on; dead ahead, its left.
    glm::vec2 side = away - glm::dot(away, ahead) * ahead;
    const float off = glm::length(side);
    side = off > 1e-4F ? side / off : glm::vec2{-ahead.y, ahead.x};
    const float step = std::min(clear - off, budget);
    at += side * step;
    budget -= step;
    stepped = true;
  }
  if (!stepped) return;
  const glm::vec3 wanted{at.x, walker.npos[1], at.y};
  walker.corridor.movePosition(&wanted.x, query.get(), &filter);
  dtVcopy(walker.npos, walker.corridor.getPos());
}

// A step that went too far off the agent's facing (the first of a new path, the
// first to know where it leads; one that swerved round someone) is taken back, and
// the agent turns where it stood. Step creeps a walker known to need the turn.
void Navigation::Impl::HoldToTurn(Entry& entry, const NavAgent& agent, float dt) {
  if (entry.turning) return;
  const NavAgent::Used used = agent.UsedSettings();
  dtCrowdAgent& walker = *crowd->getEditableAgent(entry.crowdIndex);
  if (used.turnOnTheSpotAbove >= 180.0F || entry.pressOn > 0.0F || DistanceToEnd(agent, walker) <= kSettleDistance ||
      DegreesOff(agent.Object().Forward(), glm::vec2(walker.vel[0], walker.vel[2])) <= used.turnOnTheSpotAbove)
    return;
  entry.turning = true;
  // Only its own step is taken back: a push from someone it bumped into stays.
  const glm::vec3 back(walker.npos[0] - walker.vel[0] * dt, walker.npos[1], walker.npos[2] - walker.vel[2] * dt);
  walker.corridor.movePosition(&back.x, query.get(), &filter);
  dtVcopy(walker.npos, walker.corridor.getPos());
  dtVset(walker.vel, 0.0F, 0.0F, 0.0F);
}

// Headway is the step's motion along the heading the walker had before it. The
// crowd slows a walker over its last two radii, and what it could have made
// shrinks with it, so a walker coming in to its spot is not taken for held up.
void Navigation::Impl::WatchHeadway(Entry& entry, const NavAgent& agent, float dt) {
  const dtCrowdAgent& walker = *crowd->getAgent(entry.crowdIndex);
  const glm::vec3& heading = entry.stepHeading;
  const float made = (walker.npos[0] - entry.stepFrom.x) * heading.x + (walker.npos[2] - entry.stepFrom.z) * heading.z;
  if (entry.pressOn > 0.0F) {
    entry.pressOn -= std::max(made, 0.0F);
    if (entry.pressOn <= 0.0F) entry.pressOn = 0.0F;
    return;
  }
  // No way to go yet: a path still being found. Turning on the spot counts as held
  // up, so that no turn round and round can hold a walker for ever.
  if (heading.x == 0.0F && heading.z == 0.0F) return;
  const NavAgent::Used used = agent.UsedSettings();
  const float slowing = std::min(1.0F, DistanceToEnd(agent, walker) / (2.0F * used.radius));
  entry.windowSeconds += dt;
  entry.headway += made;
  entry.possible += used.speed * slowing * dt;
  if (entry.windowSeconds < kHeldUpSeconds) return;
  if (entry.headway < kHeldUpShare * entry.possible) entry.pressOn = kPressOnDistance;
  entry.windowSeconds = entry.headway = entry.possible = 0.0F;
}

void Navigation::Step(World& world) {
  Impl& impl = *impl_;
  std::erase_if(impl.agents, [&impl](const Impl::Entry& entry) {
    if (entry.agent) return false;
    if (impl.crowd && entry.crowdIndex >= 0) impl.crowd->removeAgent(entry.crowdIndex);
    return true;
  });
  if (!impl.crowd) {
    // The first step after a load builds the mesh, so the first tap does not wait for it.
    if (impl.agents.empty() || impl.failureLogged || !EnsureBuilt(world)) return;
  }
  const float dt = world.GetClock().SimulationDeltaTime();
  for (Impl::Entry& entry : impl.agents) {
    NavAgent& agent = *entry.agent;
    if (!agent.IsActive()) continue;
    if (entry.crowdIndex < 0 || !agent.hasPath_ || agent.stopped_) {
      // A character standing still leaves the crowd until its next walk, so it is no
      // obstacle to those walking: it could never step aside (its transform is
      // others' to write), and a served customer would wait for ever behind the
      // assistant or a queue. Its next walk starts from where its object stands.
      impl.TakeOut(entry, agent);
      continue;
    }
    const dtCrowdAgent& walker = *impl.crowd->getAgent(entry.crowdIndex);
    const NavAgent::Used used = agent.UsedSettings();
    const float near = std::max(1.0F, 4.0F * used.radius);
    const float left = Impl::DistanceToEnd(agent, walker);
    entry.turning = left > kSettleDistance && used.turnOnTheSpotAbove < 180.0F && entry.pressOn <= 0.0F &&
                    DegreesOff(agent.Object().Forward(), WayOf(walker)) > used.turnOnTheSpotAbove;
    const dtCrowdAgentParams params = impl.ParamsOf(agent, left<near, entry.pressOn> 0.0F, entry.turning);
    impl.crowd->updateAgentParameters(entry.crowdIndex, &params);
    entry.stepFrom = glm::vec3(walker.npos[0], walker.npos[1], walker.npos[2]);
    const glm::vec2 heading = HeadingOf(walker);
    entry.stepHeading = glm::vec3(heading.x, 0.0F, heading.y);
  }
  if (dt <= 0.0F) return;
  impl.crowd->update(dt, nullptr);
  for (Impl::Entry& entry : impl.agents) {
    NavAgent& agent = *entry.agent;
    if (!agent.IsActive() || entry.crowdIndex < 0 || !agent.hasPath_ || agent.stopped_) continue;
    const dtCrowdAgent& crowdAgent = *impl.crowd->getAgent(entry.crowdIndex);
    if (crowdAgent.targetState == DT_CROWDAGENT_TARGET_FAILED) {
      if (agent.FirstTime(NavAgent::kSaidNoPath))
        log::Error(fmt::format("navigation: '{}' found no path to ({}, {}, {}); the walk ends", agent.Object().Name(),
                               agent.destination_.x, agent.destination_.y, agent.destination_.z));
      impl.EndWalk(entry, agent);
      continue;
    }
    impl.KeepClearOfStanding(entry, agent, dt);
    impl.HoldToTurn(entry, agent, dt);
    impl.Move(agent, crowdAgent, entry.turning, dt);
    impl.WatchHeadway(entry, agent, dt);
    if (Impl::Arrived(agent, crowdAgent)) impl.EndWalk(entry, agent);
  }
}

void Navigation::Enter(NavAgent& agent) {
  Impl& impl = *impl_;
  Impl::Entry* entry = impl.EntryOf(agent);
  if (entry == nullptr) entry = &impl.agents.emplace_back(Impl::Entry{Handle<NavAgent>(agent)});
  impl.PlaceAtObject(*entry, agent);
}

void Navigation::Leave(NavAgent& agent) {
  Impl& impl = *impl_;
  std::erase_if(impl.agents, [&](const Impl::Entry& entry) {
    if (entry.agent.Get() != &agent) return false;
    if (impl.crowd && entry.crowdIndex >= 0) impl.crowd->removeAgent(entry.crowdIndex);
    return true;
  });
  agent.crowdIndex_ = -1;
}

void Navigation::Walk(NavAgent& agent) {
  Impl& impl = *impl_;
  Impl::Entry* entry = impl.EntryOf(agent);
  if (entry == nullptr || !impl.crowd) return;
  // Already there (a follower told to stay where it stands, each frame): the walk
  // ends at once and the agent stands out of the crowd, in no walker's way.
  const glm::vec3 at = agent.Object().Position();
  if (std::hypot(at.x - agent.meshTarget_.x, at.z - agent.meshTarget_.z) <=
      std::max(agent.UsedSettings().stoppingDistance, kArrivedDistance)) {
    impl.EndWalk(*entry, agent);
    impl.TakeOut(*entry, agent);
    return;
  }
  impl.PlaceAtObject(*entry, agent, true);
  if (entry->crowdIndex < 0) return;
  if (impl.NudgeTarget(*entry, agent)) return;
  dtPolyRef ref = 0;
  glm::vec3 onMesh{0.0F};
  if (!impl.NearestOnMesh(agent.meshTarget_, glm::vec3(0.5F), ref, onMesh)) return;
  // A destination on floor the agent's own does not join becomes the nearest point
  // it can reach: the crowd, given the first, would stand still for ever.
  const dtCrowdAgent& walker = *impl.crowd->getAgent(entry->crowdIndex);
  const dtPolyRef start = walker.corridor.getFirstPoly();
  std::array<dtPolyRef, kMaxPathPolys> path{};
  int count = 0;
  const glm::vec3 from(walker.npos[0], walker.npos[1], walker.npos[2]);
  if (start != 0 &&
      dtStatusSucceed(
          impl.query->findPath(start, ref, &from.x, &onMesh.x, &impl.filter, path.data(), &count, kMaxPathPolys)) &&
      count > 0 && path[static_cast<std::size_t>(count - 1)] != ref &&
      impl.NearestReachable(start, from, ref, onMesh)) {
    if (agent.FirstTime(NavAgent::kSaidUnreachable))
      log::Error(fmt::format("navigation: no floor joins '{}' to ({}, {}, {}); it walks to the nearest point it can "
                             "reach, ({:.2f}, {:.2f}, {:.2f}), {:.2f} short of it",
                             agent.Object().Name(), agent.destination_.x, agent.destination_.y, agent.destination_.z,
                             onMesh.x, impl.FloorHeight(onMesh), onMesh.z,
                             std::hypot(onMesh.x - agent.meshTarget_.x, onMesh.z - agent.meshTarget_.z)));
    agent.meshTarget_ = onMesh;
    agent.destination_ = glm::vec3(onMesh.x, impl.FloorHeight(onMesh), onMesh.z);
  }
  impl.crowd->requestMoveTarget(entry->crowdIndex, ref, &onMesh.x);
}

void Navigation::Halt(NavAgent& agent) {
  Impl& impl = *impl_;
  Impl::Entry* entry = impl.EntryOf(agent);
  if (entry != nullptr && impl.crowd && entry->crowdIndex >= 0) impl.crowd->resetMoveTarget(entry->crowdIndex);
}

} // namespace engine
