#include "engine/nav/Navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 256;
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

struct MeshDeleter {
  void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
  void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
  void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
  void operator()(rcHeightfield* field) const { rcFreeHeightField(field); }
  void operator()(rcCompactHeightfield* field) const { rcFreeCompactHeightfield(field); }
  void operator()(rcContourSet* contours) const { rcFreeContourSet(contours); }
  void operator()(rcPolyMesh* mesh) const { rcFreePolyMesh(mesh); }
  void operator()(rcPolyMeshDetail* mesh) const { rcFreePolyMeshDetail(mesh); }
};
template <class T>
using Owned = std::unique_ptr<T, MeshDeleter>;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A box of the scene in world space: its pose and its local centre and half size.
struct Box {
  Pose pose;
  glm::vec3 center{0.0F};
  glm::vec3 half{0.0F};

  glm::vec3 Corner(int index) const {
    const glm::vec3 sign((index & 1) != 0 ? 1.0F : -1.0F, (index & 2) != 0 ? 1.0F : -1.0F,
                         (index & 4) != 0 ? 1.0F : -1.0F);
    return pose.TransformPoint(center + sign * half);
  }
};

// The walkable top face of a surface, kept to put mesh points back on the floor.
struct FloorTop {
  Box box;
  glm::vec3 point{0.0F};  // the centre of the top face, world space
  glm::vec3 normal{0.0F}; // its world normal
};

struct Geometry {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;

  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& outward) {
    // Recast reads a triangle's up side from its winding: make it face out of the box.
    const bool flip = glm::dot(glm::cross(b - a, c - a), outward) < 0.0F;
    const int first = static_cast<int>(verts.size() / 3);
    for (const glm::vec3& v : {a, flip ? c : b, flip ? b : c}) verts.insert(verts.end(), {v.x, v.y, v.z});
    tris.insert(tris.end(), {first, first + 1, first + 2});
  }

  // The faces of a box, or its top face alone when it has no height.
  void AddBox(const Box& box) {
    const glm::vec3 middle = box.pose.TransformPoint(box.center);
    // Corners of each face by index bits (x = 1, y = 2, z = 4), listed round the face.
    static constexpr std::array<std::array<int, 4>, 6> kFaces{{
        {2, 3, 7, 6}, // top
        {0, 1, 5, 4}, // bottom
        {0, 2, 6, 4}, // -x
        {1, 3, 7, 5}, // +x
        {0, 1, 3, 2}, // -z
        {4, 5, 7, 6}, // +z
    }};
    const int faces = box.half.y > 0.0F ? 6 : 1;
    for (int face = 0; face < faces; ++face) {
      const auto& corner = kFaces[static_cast<std::size_t>(face)];
      const glm::vec3 a = box.Corner(corner[0]);
      const glm::vec3 b = box.Corner(corner[1]);
      const glm::vec3 c = box.Corner(corner[2]);
      const glm::vec3 d = box.Corner(corner[3]);
      glm::vec3 outward = (a + c) * 0.5F - middle;
      if (face == 0 && faces == 1) outward = box.pose.rotation * glm::vec3(0.0F, 1.0F, 0.0F);
      AddTriangle(a, b, c, outward);
      AddTriangle(a, c, d, outward);
    }
  }
};

// The outline of a box seen from above (a convex hull of its corners), for carving.
std::vector<float> Footprint(const Box& box, float y) {
  std::array<glm::vec2, 8> points{};
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner = box.Corner(i);
    points[static_cast<std::size_t>(i)] = glm::vec2(corner.x, corner.z);
  }
  std::sort(points.begin(), points.end(),
            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<glm::vec2> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t start = hull.size();
    for (std::size_t k = 0; k < points.size(); ++k) {
      const glm::vec2& p = pass == 0 ? points[k] : points[points.size() - 1 - k];
      while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0.0F) hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
  }
  std::vector<float> verts;
  for (const glm::vec2& p : hull) verts.insert(verts.end(), {p.x, y, p.y});
  return verts;
}

template <class T>
void Gather(const SceneObject& object, std::vector<T*>& out) {
  if (!object.ActiveInScene()) return;
  object.GetComponents(out);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) Gather(object.Child(i), out);
}

// A box from a component's Size and Center, or none (logged) when the size is impossible.
template <class T>
bool BoxOf(const T& component, const char* kind, Box& box) {
  const glm::vec3 size = component.Size;
  if (!Finite(size) || !Finite(component.Center) || size.x <= 0.0F || size.z <= 0.0F || size.y < 0.0F) {
    log::Error(fmt::format("navigation: {} '{}' has size ({}, {}, {}) (each must be a number, x and z above 0, y "
                           "at least 0); left out of the mesh",
                           kind, component.Object().Name(), size.x, size.y, size.z));
    return false;
  }
  box.pose = component.Object().WorldPose();
  box.center = component.Center;
  box.half = size * 0.5F;
  return true;
}

} // namespace

struct Navigation::Impl {
  struct Entry {
    Handle<NavAgent> agent;
    int crowdIndex = -1;
  };

  Settings settings;
  Owned<dtNavMesh> mesh;
  Owned<dtNavMeshQuery> query;
  Owned<dtCrowd> crowd;
  dtQueryFilter filter;
  std::vector<FloorTop> floors;
  std::vector<Entry> agents;
  glm::vec3 boundsMin{0.0F};
  glm::vec3 boundsMax{0.0F};
  bool failureLogged = false; // once per scene: a scene without floor says so once

  void Drop() {
    crowd.reset();
    query.reset();
    mesh.reset();
    floors.clear();
    for (Entry& entry : agents) {
      entry.crowdIndex = -1;
      if (NavAgent* agent = entry.agent.Get()) {
        agent->crowdIndex_ = -1;
        agent->hasPath_ = false;
        agent->velocity_ = glm::vec3(0.0F);
      }
    }
  }

  Entry* EntryOf(const NavAgent& agent) {
    for (Entry& entry : agents)
      if (entry.agent.Get() == &agent) return &entry;
    return nullptr;
  }

  // The floor's height under a point of the mesh surface: the top face of the
  // surface nearest below or above it, or the mesh's own height where none is.
  float FloorHeight(const glm::vec3& onMesh) const {
    float best = onMesh.y;
    float bestGap = settings.agentMaxClimb + 2.0F * settings.cellHeight;
    for (const FloorTop& top : floors) {
      if (std::abs(top.normal.y) < 0.1F) continue;
      const float y =
          top.point.y -
          (top.normal.x * (onMesh.x - top.point.x) + top.normal.z * (onMesh.z - top.point.z)) / top.normal.y;
      const glm::vec3 local = top.box.pose.InverseTransformPoint(glm::vec3(onMesh.x, y, onMesh.z)) - top.box.center;
      const float margin = settings.cellSize;
      if (std::abs(local.x) > top.box.half.x + margin || std::abs(local.z) > top.box.half.z + margin) continue;
      const float gap = std::abs(y - onMesh.y);
      if (gap <= bestGap) {
        bestGap = gap;
        best = y;
      }
    }
    return best;
  }

  bool NearestOnMesh(const glm::vec3& point, const glm::vec3& extents, dtPolyRef& ref, glm::vec3& onMesh) const {
    ref = 0;
    if (!query) return false;
    const float half[3] = {extents.x, extents.y, extents.z};
    const dtStatus status = query->findNearestPoly(&point.x, half, &filter, &ref, &onMesh.x);
    return dtStatusSucceed(status) && ref != 0;
  }

  // Near first, so that the nearest floor under a point wins over a farther one;
  // then the whole floor, so that a point anywhere off the mesh still finds it.
  bool NearestAnywhere(const glm::vec3& point, dtPolyRef& ref, glm::vec3& onMesh) const {
    // A point standing on the floor, as nearly every destination does, is its own
    // nearest point: a narrow search finds it without weighing every polygon around.
    if (query) {
      const float narrow[3] = {0.05F, 4.0F, 0.05F};
      bool over = false;
      if (dtStatusSucceed(query->findNearestPoly(&point.x, narrow, &filter, &ref, &onMesh.x, &over)) && ref != 0 &&
          over && std::abs(onMesh.y - point.y) <= settings.agentMaxClimb)
        return true;
    }
    if (NearestOnMesh(point, glm::vec3(2.0F, 4.0F, 2.0F), ref, onMesh)) return true;
    const glm::vec3 span = boundsMax - boundsMin;
    const float far = std::max({span.x, span.y, span.z}) + glm::length(point - (boundsMin + boundsMax) * 0.5F);
    return NearestOnMesh(point, glm::vec3(far), ref, onMesh);
  }

  // The point nearest `target` of all the floor a walk from `start` can reach (the
  // partial path of a search is no guide: it ends where its estimate was best).
  // Replaces `ref` and `target`; false when nothing is reachable.
  bool NearestReachable(dtPolyRef start, const glm::vec3& from, dtPolyRef& ref, glm::vec3& target) const {
    constexpr int kMaxReachable = 1024;
    std::vector<dtPolyRef> reachable(kMaxReachable);
    int count = 0;
    const float everywhere = 2.0F * glm::distance(boundsMin, boundsMax) + 1.0F;
    if (dtStatusFailed(query->findPolysAroundCircle(start, &from.x, everywhere, &filter, reachable.data(), nullptr,
                                                    nullptr, &count, kMaxReachable)))
      return false;
    float best = std::numeric_limits<float>::max();
    const glm::vec3 wanted = target;
    for (int i = 0; i < count; ++i) {
      glm::vec3 closest{0.0F};
      if (dtStatusFailed(
              query->closestPointOnPoly(reachable[static_cast<std::size_t>(i)], &wanted.x, &closest.x, nullptr)))
        continue;
      const float distance = glm::distance(closest, wanted);
      if (distance < best) {
        best = distance;
        ref = reachable[static_cast<std::size_t>(i)];
        target = closest;
      }
    }
    return best < std::numeric_limits<float>::max();
  }

  // Avoidance keeps an agent its radius off the mesh's edges, which already lie an
  // agent's radius off every obstacle, and separation pushes it from agents standing
  // metres away: near its destination the agent comes straight in, or a marker by a
  // shelf, or among waiting customers, could never be reached.
  dtCrowdAgentParams ParamsOf(const NavAgent& agent, bool nearDestination = false) const {
    const NavAgent::Used used = agent.UsedSettings();
    dtCrowdAgentParams params{};
    params.radius = used.radius;
    params.height = used.height;
    params.maxAcceleration = used.acceleration;
    params.maxSpeed = used.speed;
    params.collisionQueryRange = used.radius * 12.0F;
    params.pathOptimizationRange = used.radius * 30.0F;
    params.separationWeight = 2.0F;
    params.updateFlags =
        static_cast<unsigned char>(DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                                   (nearDestination ? 0 : DT_CROWD_SEPARATION | DT_CROWD_OBSTACLE_AVOIDANCE));
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    return params;
  }

  // Puts the crowd agent where the object stands (its nearest mesh point); a crowd
  // agent cannot be moved in place, so it leaves and joins again. An object far off
  // the mesh leaves its crowd agent off it too (where it stands in no one's way),
  // unless it is about to walk: then it starts from the nearest point of the mesh.
  void PlaceAtObject(Entry& entry, NavAgent& agent, bool aboutToWalk = false) {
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
    const dtCrowdAgentParams params = ParamsOf(agent);
    entry.crowdIndex = crowd->addAgent(&onMesh.x, &params);
    agent.crowdIndex_ = entry.crowdIndex;
    if (entry.crowdIndex < 0)
      log::Error(fmt::format("navigation: the crowd is full ({} agents); '{}' does not walk", settings.maxAgents,
                             agent.Object().Name()));
  }

  // A follower re-aims at its leader every frame. A new path each time would make
  // the crowd rebuild the walker's wall boundary each frame too (its costliest
  // query); a small move of the target slides the end of the corridor over the
  // floor instead, as long as nothing stands between the old end and the new.
  bool NudgeTarget(Entry& entry, NavAgent& agent) {
    dtCrowdAgent& walker = *crowd->getEditableAgent(entry.crowdIndex);
    if (walker.state != DT_CROWDAGENT_STATE_WALKING || walker.targetState != DT_CROWDAGENT_TARGET_VALID ||
        walker.partial)
      return false;
    const glm::vec3 wanted = agent.meshTarget_;
    const float dx = wanted.x - walker.targetPos[0];
    const float dz = wanted.z - walker.targetPos[2];
    if (dx * dx + dz * dz > kNudgeDistance * kNudgeDistance) return false;
    if (!walker.corridor.moveTargetPosition(&wanted.x, query.get(), &filter)) return false;
    const float* end = walker.corridor.getTarget();
    if (std::hypot(end[0] - wanted.x, end[2] - wanted.z) > kArrivedDistance)
      return false; // a wall in the way: plan anew
    walker.targetRef = walker.corridor.getLastPoly();
    walker.targetPos[0] = end[0];
    walker.targetPos[1] = end[1];
    walker.targetPos[2] = end[2];
    agent.meshTarget_ = glm::vec3(end[0], end[1], end[2]);
    return true;
  }

  void TakeOut(Entry& entry, NavAgent& agent) {
    if (crowd && entry.crowdIndex >= 0) crowd->removeAgent(entry.crowdIndex);
    entry.crowdIndex = -1;
    agent.crowdIndex_ = -1;
  }

  void EndWalk(NavAgent& agent, int crowdIndex) {
    agent.hasPath_ = false;
    agent.velocity_ = glm::vec3(0.0F);
    if (crowd && crowdIndex >= 0) crowd->resetMoveTarget(crowdIndex);
  }

  // Distance across the floor to the destination; walks only ever aim at floor they
  // can reach, so the path ends there too.
  static float DistanceToEnd(const NavAgent& agent, const dtCrowdAgent& crowdAgent) {
    return std::hypot(crowdAgent.npos[0] - agent.meshTarget_.x, crowdAgent.npos[2] - agent.meshTarget_.z);
  }

  static bool Arrived(const NavAgent& agent, const dtCrowdAgent& crowdAgent) {
    return DistanceToEnd(agent, crowdAgent) <= std::max(agent.UsedSettings().stoppingDistance, kArrivedDistance);
  }

  // Writes the crowd's motion to the object: position on the floor, and a turn
  // about y toward the motion at the agent's turning speed.
  void Move(NavAgent& agent, const dtCrowdAgent& crowdAgent, float dt) const {
    SceneObject& object = agent.Object();
    const glm::vec3 onMesh(crowdAgent.npos[0], crowdAgent.npos[1], crowdAgent.npos[2]);
    object.SetPosition(glm::vec3(onMesh.x, FloorHeight(onMesh), onMesh.z));
    agent.velocity_ = glm::vec3(crowdAgent.vel[0], 0.0F, crowdAgent.vel[2]);
    if (glm::dot(agent.velocity_, agent.velocity_) < 1e-6F) return;
    if (DistanceToEnd(agent, crowdAgent) <= kSettleDistance) return;
    const glm::vec3 forward = object.Forward();
    const float have = std::atan2(forward.x, forward.z);
    const float want = std::atan2(agent.velocity_.x, agent.velocity_.z);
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
  void KeepClearOfStanding(Entry& entry, NavAgent& agent, float dt) {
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

  bool Build(World& world);
};

bool Navigation::Impl::Build(World& world) {
  std::vector<NavMeshSurface*> surfaces;
  std::vector<NavMeshObstacle*> obstacles;
  for (std::size_t i = 0; i < world.RootCount(); ++i) {
    Gather(world.Root(i), surfaces);
    Gather(world.Root(i), obstacles);
  }
  Geometry floor;
  std::vector<Box> carved;
  for (const NavMeshSurface* surface : surfaces) {
    if (!surface->IsActive()) continue;
    Box box;
    if (!BoxOf(*surface, "surface", box)) continue;
    floor.AddBox(box);
    FloorTop top;
    top.box = box;
    top.point = box.pose.TransformPoint(box.center + glm::vec3(0.0F, box.half.y, 0.0F));
    // A top face's normal is its y axis through the inverse scale; the sign of the scale keeps it up.
    top.normal = glm::normalize(box.pose.rotation * (glm::vec3(0.0F, 1.0F, 0.0F) / box.pose.scale));
    floors.push_back(top);
  }
  if (floors.empty()) {
    if (!std::exchange(failureLogged, true))
      log::Error(
          fmt::format("navigation: scene '{}' has no active NavMeshSurface; agents cannot walk", world.SceneName()));
    return false;
  }
  const std::size_t floorTris = floor.tris.size() / 3;
  for (const NavMeshObstacle* obstacle : obstacles) {
    if (!obstacle->IsActive()) continue;
    Box box;
    if (!BoxOf(*obstacle, "obstacle", box)) continue;
    floor.AddBox(box);
    carved.push_back(box);
  }

  glm::vec3 low(floor.verts[0], floor.verts[1], floor.verts[2]);
  glm::vec3 high = low;
  for (std::size_t i = 0; i < floor.verts.size(); i += 3) {
    const glm::vec3 v(floor.verts[i], floor.verts[i + 1], floor.verts[i + 2]);
    low = glm::min(low, v);
    high = glm::max(high, v);
  }

  const Settings& s = settings;
  rcConfig config{};
  config.cs = s.cellSize;
  config.ch = s.cellHeight;
  config.walkableSlopeAngle = s.agentMaxSlope;
  config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  config.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  config.maxEdgeLen = static_cast<int>(12.0F / s.cellSize);
  config.maxSimplificationError = 1.3F;
  config.minRegionArea = 8 * 8;
  config.mergeRegionArea = 20 * 20;
  config.maxVertsPerPoly = 6;
  config.detailSampleDist = s.cellSize * 6.0F;
  config.detailSampleMaxError = s.cellHeight;
  // A cell of room round the geometry, and head room above it.
  const glm::vec3 pad(s.cellSize, s.cellHeight, s.cellSize);
  const glm::vec3 boundsLow = low - pad;
  const glm::vec3 boundsHigh = high + pad + glm::vec3(0.0F, s.agentHeight, 0.0F);
  std::copy_n(&boundsLow.x, 3, config.bmin);
  std::copy_n(&boundsHigh.x, 3, config.bmax);
  rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);

  rcContext context(false);
  const int triCount = static_cast<int>(floor.tris.size() / 3);
  const int vertCount = static_cast<int>(floor.verts.size() / 3);
  floor.areas.assign(static_cast<std::size_t>(triCount), RC_NULL_AREA);
  // Only surfaces can be walked on: an obstacle's faces stay solid, never floor.
  rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, floor.verts.data(), vertCount, floor.tris.data(),
                          static_cast<int>(floorTris), floor.areas.data());

  Owned<rcHeightfield> solid(rcAllocHeightfield());
  Owned<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  Owned<rcContourSet> contours(rcAllocContourSet());
  Owned<rcPolyMesh> polys(rcAllocPolyMesh());
  Owned<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!solid || !compact || !contours || !polys || !detail ||
      !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax, config.cs,
                           config.ch) ||
      !rcRasterizeTriangles(&context, floor.verts.data(), vertCount, floor.tris.data(), floor.areas.data(), triCount,
                            *solid, config.walkableClimb)) {
    log::Error(fmt::format("navigation: scene '{}': the floor could not be rasterized ({} x {} cells)",
                           world.SceneName(), config.width, config.height));
    return false;
  }
  rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
  rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);
  if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact)) {
    log::Error(fmt::format("navigation: scene '{}': the floor could not be compacted", world.SceneName()));
    return false;
  }
  // Every floor cell an obstacle stands over within an agent's height goes, and
  // so does the obstacle's own top (where merged spans could leave it walkable),
  // before the erosion widens the hole by the agents' radius.
  for (const Box& box : carved) {
    float bottom = box.Corner(0).y;
    float top = bottom;
    for (int i = 1; i < 8; ++i) {
      bottom = std::min(bottom, box.Corner(i).y);
      top = std::max(top, box.Corner(i).y);
    }
    const std::vector<float> outline = Footprint(box, bottom);
    rcMarkConvexPolyArea(&context, outline.data(), static_cast<int>(outline.size() / 3), bottom - s.agentHeight,
                         top + s.agentMaxClimb + 2.0F * s.cellHeight, RC_NULL_AREA, *compact);
  }
  if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact) || !rcBuildDistanceField(&context, *compact) ||
      !rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea) ||
      !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours) ||
      !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys) ||
      !rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist, config.detailSampleMaxError,
                             *detail)) {
    log::Error(fmt::format("navigation: scene '{}': the mesh could not be built from the floor", world.SceneName()));
    return false;
  }
  if (polys->npolys == 0) {
    if (!std::exchange(failureLogged, true))
      log::Error(fmt::format("navigation: scene '{}': no floor is left to walk once obstacles and the agents' radius "
                             "{} are carved out",
                             world.SceneName(), s.agentRadius));
    return false;
  }
  for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  std::copy_n(polys->bmin, 3, params.bmin);
  std::copy_n(polys->bmax, 3, params.bmax);
  params.cs = config.cs;
  params.ch = config.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    log::Error(
        fmt::format("navigation: scene '{}': the mesh data could not be made (too many vertices?)", world.SceneName()));
    return false;
  }
  Owned<dtNavMesh> built(dtAllocNavMesh());
  if (!built || dtStatusFailed(built->init(data, size, DT_TILE_FREE_DATA))) {
    if (!built) dtFree(data);
    log::Error(fmt::format("navigation: scene '{}': the mesh could not be loaded", world.SceneName()));
    return false;
  }
  Owned<dtNavMeshQuery> builtQuery(dtAllocNavMeshQuery());
  Owned<dtCrowd> builtCrowd(dtAllocCrowd());
  float widest = s.agentRadius;
  for (const Entry& entry : agents)
    if (const NavAgent* agent = entry.agent.Get()) widest = std::max(widest, agent->UsedSettings().radius);
  if (!builtQuery || dtStatusFailed(builtQuery->init(built.get(), 2048)) || !builtCrowd ||
      !builtCrowd->init(std::max(s.maxAgents, 1), widest, built.get())) {
    log::Error(fmt::format("navigation: scene '{}': the mesh query or the crowd could not start", world.SceneName()));
    return false;
  }
  // Avoidance at a coarse sampling: a shop's crowd of a few tens stays cheap.
  dtObstacleAvoidanceParams avoidance = *builtCrowd->getObstacleAvoidanceParams(0);
  avoidance.adaptiveDivs = 5;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 1;
  builtCrowd->setObstacleAvoidanceParams(0, &avoidance);
  filter.setIncludeFlags(kWalkFlag);
  filter.setExcludeFlags(0);
  mesh = std::move(built);
  query = std::move(builtQuery);
  crowd = std::move(builtCrowd);
  boundsMin = low;
  boundsMax = high;
  // Agents that became active before this stage joined the world are taken in too.
  std::vector<NavAgent*> present;
  for (std::size_t i = 0; i < world.RootCount(); ++i) Gather(world.Root(i), present);
  for (NavAgent* agent : present)
    if (agent->IsActive() && EntryOf(*agent) == nullptr) agents.push_back(Entry{Handle<NavAgent>(agent), -1});
  for (Entry& entry : agents)
    if (NavAgent* agent = entry.agent.Get(); agent != nullptr && agent->IsActive()) PlaceAtObject(entry, *agent);
  return true;
}

namespace {

// Settings a build can use: each impossible one logged and replaced by its default.
Navigation::Settings Checked(const Navigation::Settings& wanted) {
  const Navigation::Settings defaults;
  Navigation::Settings used = wanted;
  auto check = [](float& value, float fallback, bool good, const char* name, const char* rule) {
    if (good && std::isfinite(value)) return;
    log::Error(fmt::format("navigation: setting {} is {} (it must be {}); using {}", name, value, rule, fallback));
    value = fallback;
  };
  check(used.cellSize, defaults.cellSize, wanted.cellSize > 0.0F, "cellSize", "above 0");
  check(used.cellHeight, defaults.cellHeight, wanted.cellHeight > 0.0F, "cellHeight", "above 0");
  check(used.agentRadius, defaults.agentRadius, wanted.agentRadius >= 0.0F, "agentRadius", "at least 0");
  check(used.agentHeight, defaults.agentHeight, wanted.agentHeight > 0.0F, "agentHeight", "above 0");
  check(used.agentMaxClimb, defaults.agentMaxClimb, wanted.agentMaxClimb >= 0.0F, "agentMaxClimb", "at least 0");
  check(used.agentMaxSlope, defaults.agentMaxSlope, wanted.agentMaxSlope >= 0.0F && wanted.agentMaxSlope < 90.0F,
        "agentMaxSlope", "from 0 to below 90 degrees");
  if (wanted.maxAgents < 1) {
    log::Error(fmt::format("navigation: setting maxAgents is {} (it must be at least 1); using {}", wanted.maxAgents,
                           defaults.maxAgents));
    used.maxAgents = defaults.maxAgents;
  }
  return used;
}

} // namespace

Navigation::Navigation() : Navigation(Settings{}) {}
Navigation::Navigation(const Settings& settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = Checked(settings);
}
Navigation::~Navigation() = default;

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
    const float near = std::max(1.0F, 4.0F * agent.UsedSettings().radius);
    const float left = Impl::DistanceToEnd(agent, *impl.crowd->getAgent(entry.crowdIndex));
    const dtCrowdAgentParams params = impl.ParamsOf(agent, left < near);
    impl.crowd->updateAgentParameters(entry.crowdIndex, &params);
  }
  const float dt = world.GetClock().DeltaTime();
  if (dt <= 0.0F) return;
  impl.crowd->update(dt, nullptr);
  for (Impl::Entry& entry : impl.agents) {
    NavAgent& agent = *entry.agent;
    if (!agent.IsActive() || entry.crowdIndex < 0 || !agent.hasPath_ || agent.stopped_) continue;
    const dtCrowdAgent& crowdAgent = *impl.crowd->getAgent(entry.crowdIndex);
    if (crowdAgent.targetState == DT_CROWDAGENT_TARGET_FAILED) {
      log::Error(fmt::format("navigation: '{}' found no path to ({}, {}, {}); the walk ends", agent.Object().Name(),
                             agent.destination_.x, agent.destination_.y, agent.destination_.z));
      impl.EndWalk(agent, entry.crowdIndex);
      continue;
    }
    impl.KeepClearOfStanding(entry, agent, dt);
    impl.Move(agent, crowdAgent, dt);
    if (impl.Arrived(agent, crowdAgent)) impl.EndWalk(agent, entry.crowdIndex);
  }
}

void Navigation::OnSceneUnload(World& /*world*/) {
  impl_->Drop();
  impl_->failureLogged = false;
}

bool Navigation::EnsureBuilt(World& world) {
  if (impl_->crowd) return true;
  impl_->Drop();
  return impl_->Build(world);
}

void Navigation::Invalidate() {
  impl_->Drop();
  impl_->failureLogged = false;
}

bool Navigation::Built() const { return impl_->crowd != nullptr; }

std::optional<glm::vec3> Navigation::NearestPoint(World& world, const glm::vec3& point,
                                                  const glm::vec3& searchExtents) {
  if (!Finite(point) || !Finite(searchExtents) || !EnsureBuilt(world)) return std::nullopt;
  dtPolyRef ref = 0;
  glm::vec3 onMesh{0.0F};
  if (!impl_->NearestOnMesh(point, glm::abs(searchExtents), ref, onMesh)) return std::nullopt;
  return glm::vec3(onMesh.x, impl_->FloorHeight(onMesh), onMesh.z);
}

std::optional<float> Navigation::PathLength(World& world, const glm::vec3& from, const glm::vec3& to) {
  if (!Finite(from) || !Finite(to) || !EnsureBuilt(world)) return std::nullopt;
  Impl& impl = *impl_;
  const glm::vec3 extents(2.0F, 4.0F, 2.0F);
  dtPolyRef start = 0;
  dtPolyRef end = 0;
  glm::vec3 a{0.0F};
  glm::vec3 b{0.0F};
  if (!impl.NearestOnMesh(from, extents, start, a) || !impl.NearestOnMesh(to, extents, end, b)) return std::nullopt;
  std::array<dtPolyRef, kMaxPathPolys> path{};
  int count = 0;
  const dtStatus found = impl.query->findPath(start, end, &a.x, &b.x, &impl.filter, path.data(), &count, kMaxPathPolys);
  if (dtStatusFailed(found) || count == 0 || path[static_cast<std::size_t>(count - 1)] != end) return std::nullopt;
  std::array<float, kMaxPathPolys * 3> corners{};
  int cornerCount = 0;
  if (dtStatusFailed(impl.query->findStraightPath(&a.x, &b.x, path.data(), count, corners.data(), nullptr, nullptr,
                                                  &cornerCount, kMaxPathPolys)))
    return std::nullopt;
  float length = 0.0F;
  for (int i = 1; i < cornerCount; ++i) {
    const auto at = static_cast<std::size_t>(i * 3);
    length += glm::distance(glm::vec3(corners[at - 3], corners[at - 2], corners[at - 1]),
                            glm::vec3(corners[at], corners[at + 1], corners[at + 2]));
  }
  return length;
}

bool Navigation::Snap(World& world, const glm::vec3& target, glm::vec3& onMesh, glm::vec3& onFloor) {
  if (!Finite(target) || !EnsureBuilt(world)) return false;
  dtPolyRef ref = 0;
  if (!impl_->NearestAnywhere(target, ref, onMesh)) return false;
  onFloor = glm::vec3(onMesh.x, impl_->FloorHeight(onMesh), onMesh.z);
  return true;
}

void Navigation::Enter(NavAgent& agent) {
  Impl& impl = *impl_;
  Impl::Entry* entry = impl.EntryOf(agent);
  if (entry == nullptr) entry = &impl.agents.emplace_back(Impl::Entry{Handle<NavAgent>(agent), -1});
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
  if (entry->crowdIndex < 0) {
    // Already there (a follower told to stay where it stands, each frame): the walk
    // ends at once, and the crowd is spared an agent joining only to leave again.
    const glm::vec3 at = agent.Object().Position();
    if (std::hypot(at.x - agent.meshTarget_.x, at.z - agent.meshTarget_.z) <=
        std::max(agent.UsedSettings().stoppingDistance, kArrivedDistance)) {
      impl.EndWalk(agent, -1);
      return;
    }
  }
  impl.PlaceAtObject(*entry, agent, true);
  if (entry->crowdIndex < 0) return;
  if (impl.NudgeTarget(*entry, agent)) return;
  dtPolyRef ref = 0;
  glm::vec3 onMesh{0.0F};
  if (!impl.NearestOnMesh(agent.meshTarget_, glm::vec3(0.5F), ref, onMesh)) return;
  // A destination on floor the agent's own does not join becomes the nearest point
  // it can reach: the crowd, given the first, would stand still for ever.
  const dtPolyRef start = impl.crowd->getAgent(entry->crowdIndex)->corridor.getFirstPoly();
  std::array<dtPolyRef, kMaxPathPolys> path{};
  int count = 0;
  const glm::vec3 from(impl.crowd->getAgent(entry->crowdIndex)->npos[0],
                       impl.crowd->getAgent(entry->crowdIndex)->npos[1],
                       impl.crowd->getAgent(entry->crowdIndex)->npos[2]);
  if (start != 0 &&
      dtStatusSucceed(
          impl.query->findPath(start, ref, &from.x, &onMesh.x, &impl.filter, path.data(), &count, kMaxPathPolys)) &&
      count > 0 && path[static_cast<std::size_t>(count - 1)] != ref &&
      impl.NearestReachable(start, from, ref, onMesh)) {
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
