// Queries on the navigation mesh: the nearest point, a path's length, the point
// short of a target, and the floor's own height under any of them.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/nav/NavigationImpl.h"

namespace engine {

using namespace nav_detail;

// Goes through every recorded floor top, works out the height of its plane straight above or below
// the point, and keeps the one nearest the mesh height. When no floor qualifies, the mesh's own
// height comes back unchanged.
float Navigation::Impl::FloorHeight(const glm::vec3& onMesh) const {
  float best = onMesh.y;
  // The first gap doubles as a cutoff. With the default settings it is 0.3 + 2 * 0.1 = 0.5, so a
  // floor plane 0.6 away, such as another storey's, is not taken.
  float bestGap = settings.agentMaxClimb + 2.0F * settings.cellHeight;
  for (const FloorTop& top : floors) {
    // The plane is solved by dividing by normal.y, so tops tilted to within about six degrees of
    // vertical are skipped before the result can blow up.
    if (std::abs(top.normal.y) < 0.1F) continue;
    // The plane equation solved for y: with normal (0.6, 0.8, 0) through the origin and onMesh.x =
    // 2, y is 0 - 1.2 / 0.8 = -1.5.
    const float y = top.point.y -
                    (top.normal.x * (onMesh.x - top.point.x) + top.normal.z * (onMesh.z - top.point.z)) / top.normal.y;
    // In the box's own space a turned floor can be tested against plain half sizes. Only x and z
    // are tested; height is left to the gap below.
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

// The library reports success with a zero ref when the box holds no polygon, so both are tested.
// The glm vectors are passed as three consecutive floats starting at x.
bool Navigation::Impl::NearestOnMesh(const glm::vec3& point, const glm::vec3& extents, dtPolyRef& ref,
                                     glm::vec3& onMesh) const {
  ref = 0;
  if (!query) return false;
  const float half[3] = {extents.x, extents.y, extents.z};
  const dtStatus status = query->findNearestPoly(&point.x, half, &filter, &ref, &onMesh.x);
  return dtStatusSucceed(status) && ref != 0;
}

bool Navigation::Impl::NearestAnywhere(const glm::vec3& point, dtPolyRef& ref, glm::vec3& onMesh) const {
  // A point standing on the floor, as nearly every destination does, is its own
  // nearest point: a narrow search finds it without weighing every polygon around.
  if (query) {
    // The box is thin in x and z but reaches 4 units up and down, so it can also hit another
    // storey. Hence the height test: with the default climb of 0.3, a polygon 3 units below is
    // turned down and the wider searches take over.
    const float narrow[3] = {0.05F, 4.0F, 0.05F};
    bool over = false;
    if (dtStatusSucceed(query->findNearestPoly(&point.x, narrow, &filter, &ref, &onMesh.x, &over)) && ref != 0 &&
        over && std::abs(onMesh.y - point.y) <= settings.agentMaxClimb)
      return true;
  }
  if (NearestOnMesh(point, glm::vec3(2.0F, 4.0F, 2.0F), ref, onMesh)) return true;
  const glm::vec3 span = boundsMax - boundsMin;
  // Half size that takes in the whole mesh from wherever the point is: its longest side plus the
  // distance to its centre. For a flat 20 by 20 floor around the origin and a point at x = 30,
  // that is 20 + 30 = 50, covering x from -20 to 80.
  const float far = std::max({span.x, span.y, span.z}) + glm::length(point - (boundsMin + boundsMax) * 0.5F);
  return NearestOnMesh(point, glm::vec3(far), ref, onMesh);
}

// Floods outward from `start` through linked polygons, then takes the closest point on any polygon
// found. `target` goes in as the wish and comes out as the answer; it stays as it was on failure.
// The query must exist already, as it is not checked here.
bool Navigation::Impl::NearestReachable(dtPolyRef start, const glm::vec3& from, dtPolyRef& ref,
                                        glm::vec3& target) const {
  constexpr int kMaxReachable = 1024;
  std::vector<dtPolyRef> reachable(kMaxReachable);
  int count = 0;
  // Twice the diagonal of the bounds, plus one, so the circle does not cut the flood short: a flat
  // 20 by 20 floor gives about 57.6.
  const float everywhere = 2.0F * glm::distance(boundsMin, boundsMax) + 1.0F;
  if (dtStatusFailed(query->findPolysAroundCircle(start, &from.x, everywhere, &filter, reachable.data(), nullptr,
                                                  nullptr, &count, kMaxReachable)))
    return false;
  float best = std::numeric_limits<float>::max();
  // Distances are measured to this copy, because `target` is overwritten with each better
  // candidate during the loop.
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

// Starts at the mesh point nearest the target and slides along the surface towards `from`. Walking
// outward from the target keeps the result on floor connected to it; a mesh edge on the way stops
// the slide early.
bool Navigation::Impl::ShortOf(const glm::vec3& target, const glm::vec3& from, float shortBy, glm::vec3& onMesh) const {
  dtPolyRef ref = 0;
  glm::vec3 start{0.0F};
  if (!NearestAnywhere(target, ref, start)) return false;
  const glm::vec3 away(from.x - start.x, 0.0F, from.z - start.z);
  const float apart = glm::length(away);
  glm::vec3 end = from;
  // With start at the origin, `from` at (8, 0, 6) and shortBy 2, apart is 10 and end is (1.6, 0,
  // 1.2). When `from` is already within shortBy, end stays at `from`; for a shortBy of 0 or more
  // this also rules out dividing by zero.
  if (apart > shortBy) end = start + away * (shortBy / apart);
  std::array<dtPolyRef, 16> visited{};
  int count = 0;
  if (dtStatusFailed(query->moveAlongSurface(ref, &start.x, &end.x, &filter, &onMesh.x, visited.data(), &count,
                                             static_cast<int>(visited.size()))))
    return false;
  // moveAlongSurface keeps the height of its start: take the floor's under the end.
  float height = onMesh.y;
  // The last polygon visited is the one under the end point. If its height can't be read, the
  // height from the slide is kept.
  if (count > 0 &&
      dtStatusSucceed(query->getPolyHeight(visited[static_cast<std::size_t>(count - 1)], &onMesh.x, &height)))
    onMesh.y = height;
  return true;
}

std::optional<glm::vec3> Navigation::NearestPoint(World& world, const glm::vec3& point,
                                                  const glm::vec3& searchExtents) {
  // EnsureBuilt comes last, so input that is not finite is turned away without setting off a
  // build.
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
  // findPath also succeeds with a partial path, ending at the polygon closest to the goal. Only a
  // path whose last polygon is `end` really joins the two points.
  if (dtStatusFailed(found) || count == 0 || path[static_cast<std::size_t>(count - 1)] != end) return std::nullopt;
  std::array<float, kMaxPathPolys * 3> corners{};
  int cornerCount = 0;
  if (dtStatusFailed(impl.query->findStraightPath(&a.x, &b.x, path.data(), count, corners.data(), nullptr, nullptr,
                                                  &cornerCount, kMaxPathPolys)))
    return std::nullopt;
  float length = 0.0F;
  // Adds up the straight pieces between corners: (0, 0, 0), (3, 0, 4), (3, 0, 10) gives 5 + 6 =
  // 11. A single corner gives 0.
  for (int i = 1; i < cornerCount; ++i) {
    const auto at = static_cast<std::size_t>(i * 3);
    length += glm::distance(glm::vec3(corners[at - 3], corners[at - 2], corners[at - 1]),
                            glm::vec3(corners[at], corners[at + 1], corners[at + 2]));
  }
  return length;
}

// Hands out the point twice: `onMesh` at the mesh's height, and `onFloor` with the same x and z at
// the height of the floor below.
bool Navigation::Snap(World& world, const glm::vec3& target, glm::vec3& onMesh, glm::vec3& onFloor) {
  if (!Finite(target) || !EnsureBuilt(world)) return false;
  dtPolyRef ref = 0;
  if (!impl_->NearestAnywhere(target, ref, onMesh)) return false;
  onFloor = glm::vec3(onMesh.x, impl_->FloorHeight(onMesh), onMesh.z);
  return true;
}

bool Navigation::StandOff(World& world, const glm::vec3& target, const glm::vec3& from, float shortBy,
                          glm::vec3& onMesh, glm::vec3& onFloor) {
  if (!Finite(target) || !Finite(from) || !std::isfinite(shortBy) || !EnsureBuilt(world)) return false;
  // A negative distance would put the end point beyond the target, on the side away from `from`,
  // so it counts as 0.
  if (!impl_->ShortOf(target, from, std::max(shortBy, 0.0F), onMesh)) return false;
  onFloor = glm::vec3(onMesh.x, impl_->FloorHeight(onMesh), onMesh.z);
  return true;
}

} // namespace engine
