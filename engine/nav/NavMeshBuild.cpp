// The navigation mesh, built from the scene: every active NavMeshSurface is floor,
// every active NavMeshObstacle is carved out of it, and the agents' radius is
// kept clear of both.
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationImpl.h"

namespace engine {

using namespace nav_detail;

namespace {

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

// A floor or obstacle as the build takes it, kept with its name for messages.
struct Part {
  const char* kind; // "surface" or "obstacle"
  const SceneObject* object;
  Box box;
};

// The extent of boxes seen from above, and the grid cells it takes at `cell`,
// with the cell of room the build leaves on each side. Doubles: a hostile extent
// counts its cells without overflow.
struct Extent {
  glm::dvec2 low{std::numeric_limits<double>::max()};
  glm::dvec2 high{std::numeric_limits<double>::lowest()};

  void Add(const Box& box) {
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner = box.Corner(i);
      low = glm::min(low, glm::dvec2(corner.x, corner.z));
      high = glm::max(high, glm::dvec2(corner.x, corner.z));
    }
  }
  glm::dvec2 Cells(double cell) const { return glm::ceil((high - low) / cell) + 2.0; }
};

// The first part that puts the scene past a limit of Navigation (each corner finite
// and within reach, the grid's cells, the cells covered between them), in words;
// empty when every part is within them.
std::string PastALimit(const std::vector<Part>& parts, const Navigation::Settings& settings) {
  Extent all;
  double covered = 0.0;
  for (const Part& part : parts) {
    const std::string name = part.object->Name();
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner = part.box.Corner(i);
      if (!Finite(corner))
        return fmt::format("{} '{}' has a position, turn or scale that is not a finite number", part.kind, name);
      if (std::max({std::abs(corner.x), std::abs(corner.y), std::abs(corner.z)}) > Navigation::kMaxReach)
        return fmt::format("{} '{}' reaches ({}, {}, {}), past the {} world units from the origin on each axis that "
                           "a floor or obstacle may reach",
                           part.kind, name, corner.x, corner.y, corner.z, Navigation::kMaxReach);
    }
    Extent own;
    own.Add(part.box);
    all.Add(part.box);
    const double cell = settings.cellSize;
    const glm::dvec2 grid = all.Cells(cell);
    if (grid.x * grid.y > Navigation::kMaxGridCells)
      return fmt::format("{} '{}' stretches the mesh's grid to {:.0f} x {:.0f} cells, past the budget of {:.0f} cells "
                         "(a floor of {:.0f} by {:.0f} world units at cell size {})",
                         part.kind, name, grid.x, grid.y, Navigation::kMaxGridCells,
                         std::sqrt(Navigation::kMaxGridCells) * cell, std::sqrt(Navigation::kMaxGridCells) * cell,
                         settings.cellSize);
    const glm::dvec2 outline = own.Cells(cell);
    covered += outline.x * outline.y;
    if (covered > Navigation::kMaxCoveredCells)
      return fmt::format("the floors and obstacles up to {} '{}' cover {:.0f} cells between them, past the budget of "
                         "{:.0f} cells",
                         part.kind, name, covered, Navigation::kMaxCoveredCells);
  }
  return {};
}

} // namespace

bool Navigation::Impl::Build(World& world) {
  buildFailure.clear();
  auto fail = [&](std::string text, bool once = false) {
    buildFailure = text;
    if (!once || !std::exchange(failureLogged, true)) log::Error(text);
    return false;
  };
  std::vector<NavMeshSurface*> surfaces;
  std::vector<NavMeshObstacle*> obstacles;
  for (std::size_t i = 0; i < world.RootCount(); ++i) {
    Gather(world.Root(i), surfaces);
    Gather(world.Root(i), obstacles);
  }
  std::vector<Part> parts;
  for (const NavMeshSurface* surface : surfaces) {
    Box box;
    if (surface->IsActive() && BoxOf(*surface, "surface", box)) parts.push_back({"surface", &surface->Object(), box});
  }
  const std::size_t surfaceCount = parts.size();
  for (const NavMeshObstacle* obstacle : obstacles) {
    Box box;
    if (obstacle->IsActive() && BoxOf(*obstacle, "obstacle", box))
      parts.push_back({"obstacle", &obstacle->Object(), box});
  }
  if (surfaceCount == 0)
    return fail(
        fmt::format("navigation: scene '{}' has no active NavMeshSurface; agents cannot walk", world.SceneName()),
        true);
  // Before any of it is handed to the mesh library, whose rasterizer writes out of
  // its grid for a box it cannot place, and whose grid of a huge floor takes the
  // machine's memory.
  if (const std::string past = PastALimit(parts, settings); !past.empty())
    return fail(fmt::format("navigation: scene '{}': {}; no mesh is built", world.SceneName(), past));

  Geometry floor;
  std::vector<Box> carved;
  for (std::size_t i = 0; i < surfaceCount; ++i) {
    const Box& box = parts[i].box;
    floor.AddBox(box);
    FloorTop top;
    top.box = box;
    top.point = box.pose.TransformPoint(box.center + glm::vec3(0.0F, box.half.y, 0.0F));
    // A top face's normal is its y axis through the inverse scale; the sign of the scale keeps it up.
    top.normal = glm::normalize(box.pose.rotation * (glm::vec3(0.0F, 1.0F, 0.0F) / box.pose.scale));
    floors.push_back(top);
  }
  const std::size_t floorTris = floor.tris.size() / 3;
  for (std::size_t i = surfaceCount; i < parts.size(); ++i) {
    floor.AddBox(parts[i].box);
    carved.push_back(parts[i].box);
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
    return fail(fmt::format("navigation: scene '{}': the floor could not be rasterized ({} x {} cells)",
                            world.SceneName(), config.width, config.height));
  }
  rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
  rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);
  if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact)) {
    return fail(fmt::format("navigation: scene '{}': the floor could not be compacted", world.SceneName()));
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
    return fail(fmt::format("navigation: scene '{}': the mesh could not be built from the floor", world.SceneName()));
  }
  if (polys->npolys == 0) {
    return fail(fmt::format("navigation: scene '{}': no floor is left to walk once obstacles and the agents' radius "
                            "{} are carved out",
                            world.SceneName(), s.agentRadius),
                true);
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
    return fail(
        fmt::format("navigation: scene '{}': the mesh data could not be made (too many vertices?)", world.SceneName()));
  }
  Owned<dtNavMesh> built(dtAllocNavMesh());
  if (!built || dtStatusFailed(built->init(data, size, DT_TILE_FREE_DATA))) {
    if (!built) dtFree(data);
    return fail(fmt::format("navigation: scene '{}': the mesh could not be loaded", world.SceneName()));
  }
  Owned<dtNavMeshQuery> builtQuery(dtAllocNavMeshQuery());
  Owned<dtCrowd> builtCrowd(dtAllocCrowd());
  float widest = s.agentRadius;
  for (const Entry& entry : agents)
    if (const NavAgent* agent = entry.agent.Get()) widest = std::max(widest, agent->UsedSettings().radius);
  if (!builtQuery || dtStatusFailed(builtQuery->init(built.get(), 2048)) || !builtCrowd ||
      !builtCrowd->init(std::max(s.maxAgents, 1), widest, built.get())) {
    return fail(fmt::format("navigation: scene '{}': the mesh query or the crowd could not start", world.SceneName()));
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

} // namespace engine
