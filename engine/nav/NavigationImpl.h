#pragma once
// The inside of Navigation, shared by its three parts and seen by no one else:
//   NavMeshBuild.cpp  the mesh, built from the scene's surfaces and obstacles;
//   NavQueries.cpp    points on the mesh, paths, the floor's height under them;
//   NavCrowd.cpp      the agents: who walks in the crowd, how walkers share the
//                     floor, and how their motion reaches their objects.
// Only engine/nav includes Detour; this header is where its types meet ours.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"

namespace engine {

namespace nav_detail {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 256;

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

inline bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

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

} // namespace nav_detail

struct Navigation::Impl {
  // One agent the stage knows of, in the crowd while it walks.
  struct Entry {
    Handle<NavAgent> agent;
    int crowdIndex = -1;
    // Headway over the current window: how far the walker came along its way, and
    // how far its speed would have taken it, both in world units.
    float windowSeconds = 0.0F;
    float headway = 0.0F;
    float possible = 0.0F;
    // While above 0: the walker is pressing through, and this much headway is
    // still to make before it steers round others again (world units).
    float pressOn = 0.0F;
    // It faces too far from its way to walk on: it stands and turns this step.
    bool turning = false;
    // Where the walker stood and which way it headed along its path before this step.
    glm::vec3 stepFrom{0.0F};
    glm::vec3 stepHeading{0.0F};
  };

  Settings settings;
  nav_detail::Owned<dtNavMesh> mesh;
  nav_detail::Owned<dtNavMeshQuery> query;
  nav_detail::Owned<dtCrowd> crowd;
  dtQueryFilter filter;
  std::vector<nav_detail::FloorTop> floors;
  std::vector<Entry> agents;
  glm::vec3 boundsMin{0.0F};
  glm::vec3 boundsMax{0.0F};
  bool failureLogged = false;   // once per scene: a scene without floor says so once
  bool crowdFullLogged = false; // once per scene, however many agents find no room
  bool buildFailed = false;     // until the scene changes: a refused scene is not built again each need
  std::string buildFailure;     // what the failed build logged

  void Drop();
  Entry* EntryOf(const NavAgent& agent);

  // NavMeshBuild.cpp
  bool Build(World& world);

  // NavQueries.cpp
  // The floor's height under a point of the mesh surface: the top face of the
  // surface nearest below or above it, or the mesh's own height where none is.
  float FloorHeight(const glm::vec3& onMesh) const;
  bool NearestOnMesh(const glm::vec3& point, const glm::vec3& extents, dtPolyRef& ref, glm::vec3& onMesh) const;
  // Near first, so that the nearest floor under a point wins over a farther one;
  // then the whole floor, so that a point anywhere off the mesh still finds it.
  bool NearestAnywhere(const glm::vec3& point, dtPolyRef& ref, glm::vec3& onMesh) const;
  // The point nearest `target` of all the floor a walk from `start` can reach (the
  // partial path of a search is no guide: it ends where its estimate was best).
  // Replaces `ref` and `target`; false when nothing is reachable.
  bool NearestReachable(dtPolyRef start, const glm::vec3& from, dtPolyRef& ref, glm::vec3& target) const;
  // From `target` toward `from` by at most `shortBy`, over the floor (a wall on the
  // way ends it there); `from` itself when it is nearer than that. On the mesh.
  bool ShortOf(const glm::vec3& target, const glm::vec3& from, float shortBy, glm::vec3& onMesh) const;

  // NavCrowd.cpp
  // Distance across the floor to the destination; walks only ever aim at floor they
  // can reach, so the path ends there too.
  static float DistanceToEnd(const NavAgent& agent, const dtCrowdAgent& crowdAgent);
  static bool Arrived(const NavAgent& agent, const dtCrowdAgent& crowdAgent);
  dtCrowdAgentParams ParamsOf(const NavAgent& agent, bool nearDestination, bool pressingOn, bool turning) const;
  void PlaceAtObject(Entry& entry, NavAgent& agent, bool aboutToWalk = false);
  bool NudgeTarget(Entry& entry, NavAgent& agent);
  void TakeOut(Entry& entry, NavAgent& agent);
  void EndWalk(Entry& entry, NavAgent& agent);
  void HoldToTurn(Entry& entry, const NavAgent& agent, float dt);
  void Move(NavAgent& agent, const dtCrowdAgent& crowdAgent, bool turning, float dt) const;
  void KeepClearOfStanding(Entry& entry, NavAgent& agent, float dt);
  // After the crowd's step: a walker held up starts pressing through.
  void WatchHeadway(Entry& entry, const NavAgent& agent, float dt);
};

} // namespace engine
