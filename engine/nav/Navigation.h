#pragma once
// Navigation: the scene's navigation mesh and the crowd of agents that walk it,
// a FrameStage at the Simulation slot (before physics, so colliders follow the
// characters' new positions in the same frame).
//
//   engine::Navigation navigation;
//   world.AddStage(engine::StageSlot::Simulation, navigation);   // before Physics
//
// The mesh is built from the scene as it stands the first time anything needs it
// after a load (an agent's destination, a query, the first step): every active
// NavMeshSurface is walkable floor, every active NavMeshObstacle is carved out of
// it. A scene load drops mesh and crowd. The mesh is built from the scene, never
// baked and loaded: a shop floor builds in a few milliseconds, and a build always
// matches the scene file as it is.
//
// Heights: the mesh surface floats up to a cell height above the floor it was built
// from; every point this class hands out (NearestPoint, an agent's position and
// destination) is put back on the floor's own height, read from the surface below.
// The crowd advances by game time, so a time scale of 0 holds every agent, and by
// one simulation step at a time (Clock::SimulationDeltaTime), never by more than
// the default step however long the frame: a walker stepped over half a second
// swings about its destination and never arrives.
//
// Sharing the floor. Only walkers are in the crowd; a character standing still is
// out of it, and walkers step round it (NavAgent.h). Walkers steer round each other
// and bump, but never push from afar: there is no separation force. The rule that
// keeps every walk arriving, in one sentence: a walker that over half a second
// makes less than a quarter of the headway along its path that its speed allows
// presses on through, steering round and bumping into no one, until it has made a
// unit of headway. So no one, walking or standing, holds a walker up for longer
// than about half a second at a time, and a follower, which aims at a point short
// of its leader (NavAgent::SetDestinationShortOf), never aims into it. A turn on
// the spot (NavAgent::TurnOnTheSpotAbove) counts as held up too, so no turning to
// and fro can hold a walker either.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/FrameStage.h"

namespace engine {

class NavAgent;

class Navigation final : public FrameStage {
public:
  // Voxel and agent settings of the mesh build; world units and degrees.
  struct Settings {
    float cellSize = 0.1F;    // [Limit: > 0]
    float cellHeight = 0.1F;  // [Limit: > 0]
    float agentRadius = 0.3F; // clearance kept from obstacles and edges [Limit: >= 0]
    float agentHeight = 2.0F;
    float agentMaxClimb = 0.3F;
    float agentMaxSlope = 45.0F;
    int maxAgents = 64;
  };

  // Limits of what the mesh is built from; a scene past one is refused, with one
  // line naming the floor or obstacle and the limit, and no mesh is built.
  //
  // Cells of the build's grid (cellSize by cellSize columns over everything the mesh
  // is built from). The game's shop, 9.1 by 13.2 world units, takes about 12,700 at
  // 0.1; this is a floor of 50 by 50, twenty times that, which builds in about a
  // tenth of a second. Memory and time grow faster than the grid: a floor of 100
  // took 0.85 s, one of 1000 took 5.6 GB and 30 s.
  static constexpr double kMaxGridCells = 250'000.0;
  // Cells all the floors and obstacles cover between them, each over its own outline:
  // each is rasterized and carved over that much, however small the grid.
  static constexpr double kMaxCoveredCells = 4.0 * kMaxGridCells;
  // Every corner of a floor or obstacle lies within this of the origin on each axis
  // (world units): floats there are still a thousandth of a unit apart, so a cell is
  // the size it says, where far out a whole shop falls into one.
  static constexpr float kMaxReach = 10'000.0F;

  Navigation();
  explicit Navigation(const Settings& settings);
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  void Step(World& world) override;
  void OnSceneUnload(World& world) override;

  // Builds the mesh now if it is not built for this scene yet; false (logged) when
  // the scene has no walkable floor or the build fails. A failed build is not tried
  // again until the scene is replaced or Invalidate says it changed.
  bool EnsureBuilt(World& world);
  // Drops the mesh; the next need builds it again from the scene as it is then.
  void Invalidate();
  // Why the last build of this scene failed, as logged; empty when it did not.
  const std::string& BuildFailure() const;
  bool Built() const;
  // A copy of the built mesh as the mesh library lays it out: the data of its one
  // tile (a build makes a single tile, so this is the whole mesh), loadable into
  // the library alone by a tool or a benchmark. Empty when no mesh is built.
  std::vector<unsigned char> MeshData() const;

  // The point on the mesh nearest `point`, searched within a box of half size
  // `searchExtents`, at the floor's height; none when the mesh has no polygon there.
  std::optional<glm::vec3> NearestPoint(World& world, const glm::vec3& point,
                                        const glm::vec3& searchExtents = glm::vec3(2.0F, 4.0F, 2.0F));
  // Length of the path along the mesh between two points; none when no path joins them.
  std::optional<float> PathLength(World& world, const glm::vec3& from, const glm::vec3& to);

private:
  friend class NavAgent;
  // The agent's side of the crowd; each is safe without a mesh (the agent then
  // joins the crowd when the mesh is built).
  void Enter(NavAgent& agent);
  void Leave(NavAgent& agent);
  // Aims the crowd agent at the agent's mesh target, from where its object stands.
  void Walk(NavAgent& agent);
  void Halt(NavAgent& agent);
  // A snapped destination for `target`, searched ever wider until the mesh is found.
  bool Snap(World& world, const glm::vec3& target, glm::vec3& onMesh, glm::vec3& onFloor);
  // The point `shortBy` short of `target` on the straight way to `from`, over the floor.
  bool StandOff(World& world, const glm::vec3& target, const glm::vec3& from, float shortBy, glm::vec3& onMesh,
                glm::vec3& onFloor);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace engine
