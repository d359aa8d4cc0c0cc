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
// it. A scene load drops mesh and crowd.

#include <memory>
#include <optional>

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

  Navigation();
  explicit Navigation(const Settings& settings);
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  void Step(World& world) override;
  void OnSceneUnload(World& world) override;

  // Builds the mesh now if it is not built for this scene yet; false (logged) when
  // the scene has no walkable floor or the build fails.
  bool EnsureBuilt(World& world);
  // Drops the mesh; the next need builds it again from the scene as it is then.
  void Invalidate();
  bool Built() const;

  // The point on the mesh nearest `point`, searched within a box of half size
  // `searchExtents`; none when the mesh has no polygon there.
  std::optional<glm::vec3> NearestPoint(World& world, const glm::vec3& point,
                                        const glm::vec3& searchExtents = glm::vec3(2.0F, 4.0F, 2.0F));
  // Length of the path along the mesh between two points; none when no path joins them.
  std::optional<float> PathLength(World& world, const glm::vec3& from, const glm::vec3& to);

private:
  friend class NavAgent;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace engine
