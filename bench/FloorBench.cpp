// The floor under WholeLargestLevel: what its navigation and physics cost on the two
// libraries alone, with none of the game or the engine in between.
//
// The level is played once by the bot, untimed, and after each frame the scene's
// own engine state is written down: which agents walk (their settings, where a walk
// starts, where it leads as that changes), and which colliders stand where (their
// shapes, kinds and poses). Then, timed, the navigation mesh the game built is
// loaded from its bytes into a crowd of its own, and the colliders into a physics
// world of its own, each set up as the engine sets up its own, and the recorded
// frames are played on them: the crowd's changes and its step, the kinematic bodies
// put where the game had them, the physics step, and the trigger's contact test.
//
// Each iteration plays the whole level too, back to back with the floor, since this
// shared machine's speed drifts by a quarter from one second to the next; the
// counters are medians over the iterations. `whole_over_floor` is the game's frame
// cost over the floor's. How near the floor keeps to the game: `agents_max` and
// `walker_count_misses` (frames whose crowd held another number of walkers than the
// game had, 0 when it follows), the distance walked in each, and the trigger's
// entries in each. `replans` and `slides` count how the walks' moving destinations
// reached the crowd: as new paths, or (with `slide:1`) by sliding a path's end.

#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "bench/GameScene.h"
#include "bench/LargestLevel.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/GameManager.h"

namespace {

constexpr float kStep = 1.0F / 60.0F;

// What the crowd is told of a walk.
struct WalkChange {
  enum class What : std::uint8_t { Start, Retarget, End };
  What what = What::Start;
  std::uint16_t agent = 0;
  glm::vec3 from{0.0F}; // Start: where the object stood as the walk began
  glm::vec3 to{0.0F};   // Start and Retarget: the destination, at the floor's height
};

struct AgentSettings {
  float radius = 0.0F;
  float height = 0.0F;
  float speed = 0.0F;
  float acceleration = 0.0F;
};

enum class BodyKind : std::uint8_t { Static, Kinematic, Dynamic, Trigger };

// One collider as the physics world takes it, for as long as its kind and shape last.
struct ShapeSettings {
  engine::ColliderShape shape;
  BodyKind kind = BodyKind::Static;
  // A dynamic body's settings, and its velocity as it was first seen.
  float mass = 1.0F;
  float drag = 0.0F;
  float angularDrag = 0.0F;
  bool gravity = true;
  glm::vec3 velocity{0.0F};
};

struct ShapeChange {
  enum class What : std::uint8_t { Add, Move, Remove };
  What what = What::Add;
  std::uint16_t shape = 0;
  glm::vec3 position{0.0F}; // Add and Move: the shape's centre, world space
  glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
};

// The level as the libraries saw it. Frame 0 is the scene as the play starts; the
// changes of frame f are walks[walksEnd[f - 1], walksEnd[f]), and so for shapes.
struct FloorRecord {
  std::vector<unsigned char> mesh;
  bool meshKept = true; // the mesh at the end was the one of the start
  float widestRadius = 0.0F;
  std::vector<AgentSettings> agents;
  std::vector<ShapeSettings> shapes;
  std::vector<WalkChange> walks;
  std::vector<ShapeChange> shapeChanges;
  std::vector<std::uint32_t> walksEnd;
  std::vector<std::uint32_t> shapesEnd;
  std::vector<std::uint16_t> walkers; // agents walking after each frame
  double walked = 0.0;                // world units across the floor, every walker's
  int entries = 0;                    // trigger entries the game delivered
  int Frames() const { return static_cast<int>(walkers.size()) - 1; }
};

// Hears the trigger entries the physics stage delivers to the trigger's object.
class EntryCount final : public engine::Component {
public:
  void OnTriggerEntered(engine::SceneObject& /*other*/) override {
    if (entries != nullptr) ++*entries;
  }
  int* entries = nullptr;
};

std::uint64_t KeyOf(engine::SlotId slot) { return (std::uint64_t{slot.index} << 32U) | slot.generation; }

template <class T>
void GatherAll(const engine::SceneObject& object, std::vector<T*>& out) {
  object.GetComponents(out);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) GatherAll(object.Child(i), out);
}

// The shape the physics stage builds of a collider at its object's world scale.
engine::ColliderShape ShapeOf(const engine::Collider& collider, const glm::vec3& scale) {
  const glm::vec3 magnitudes = glm::abs(scale);
  engine::ColliderShape shape;
  if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
    shape.kind = engine::ColliderShape::Kind::Box;
    shape.halfExtents = box->Size * magnitudes * 0.5F;
  } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
    shape.kind = engine::ColliderShape::Kind::Sphere;
    shape.radius = sphere->Radius * std::max({magnitudes.x, magnitudes.y, magnitudes.z});
  } else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&collider)) {
    const int axis = capsule->Direction;
    shape.kind = engine::ColliderShape::Kind::Capsule;
    shape.axis = axis;
    shape.radius = capsule->Radius * std::max(magnitudes[(axis + 1) % 3], magnitudes[(axis + 2) % 3]);
    shape.length = std::max(0.0F, capsule->Height * magnitudes[axis] - 2.0F * shape.radius);
  }
  return shape;
}

// A body's further colliders follow its object as a kinematic body does: only the
// first is simulated.
BodyKind KindOf(const engine::Collider& collider) {
  if (collider.IsTrigger) return BodyKind::Trigger;
  const engine::RigidBody* body = collider.Object().GetComponent<engine::RigidBody>();
  if (body == nullptr || !body->IsActive()) return BodyKind::Static;
  if (body->IsKinematic) return BodyKind::Kinematic;
  std::vector<engine::Collider*> siblings;
  collider.Object().GetComponents(siblings);
  for (const engine::Collider* other : siblings)
    if (other->IsActive() && !other->IsTrigger) return other == &collider ? BodyKind::Dynamic : BodyKind::Kinematic;
  return BodyKind::Dynamic;
}

// Writes the record down from the scene after each frame of the bot's play.
class FloorRecorder final : public bench::PlayWatcher {
public:
  explicit FloorRecorder(FloorRecord& record) : record_(record) {}

  void Started(bench::GameScene& scene) override {
    (void)scene.Navigation().EnsureBuilt(scene.world);
    record_.mesh = scene.Navigation().MeshData();
    Capture(scene, true);
  }
  void AfterFrame(bench::GameScene& scene) override {
    Capture(scene, false);
    // The play's last frame, with the scene still standing.
    if (game::GameManager::LevelCompletedBool || game::GameManager::LevelFailedBool)
      record_.meshKept = scene.Navigation().MeshData() == record_.mesh;
  }

private:
  struct AgentSeen {
    std::uint16_t number = 0;
    bool walking = false;
    glm::vec3 destination{0.0F};
    glm::vec3 at{0.0F};
    bool seen = false;
  };
  struct ColliderSeen {
    std::uint16_t shape = 0;
    BodyKind kind = BodyKind::Static;
    engine::ColliderShape built;
    glm::vec3 position{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    bool in = false; // in the physics world, as of the last capture
    bool seen = false;
  };

  void Capture(bench::GameScene& scene, bool first) {
    std::vector<engine::NavAgent*> agents;
    std::vector<engine::Collider*> colliders;
    for (std::size_t i = 0; i < scene.world.RootCount(); ++i) {
      GatherAll(scene.world.Root(i), agents);
      GatherAll(scene.world.Root(i), colliders);
    }
    CaptureAgents(agents, first);
    CaptureColliders(colliders);
    record_.walksEnd.push_back(static_cast<std::uint32_t>(record_.walks.size()));
    record_.shapesEnd.push_back(static_cast<std::uint32_t>(record_.shapeChanges.size()));
  }

  void CaptureAgents(const std::vector<engine::NavAgent*>& agents, bool first) {
    for (auto& [key, seen] : agents_) seen.seen = false;
    std::uint16_t walking = 0;
    for (engine::NavAgent* agent : agents) {
      auto [found, added] = agents_.try_emplace(KeyOf(agent->Slot()));
      AgentSeen& seen = found->second;
      const glm::vec3 at = agent->Object().Position();
      if (added) {
        seen.number = static_cast<std::uint16_t>(record_.agents.size());
        record_.agents.push_back({agent->Radius, agent->Height, agent->Speed, agent->Acceleration});
        record_.widestRadius = std::max(record_.widestRadius, agent->Radius);
        seen.at = at;
      }
      seen.seen = true;
      const bool walks = agent->IsActive() && agent->HasPath() && !agent->IsStopped();
      if (walks) ++walking;
      if (walks && !seen.walking) {
        // The walk began before this frame's step, which took the object on by its
        // velocity; the first frame's walks go on from where they stand.
        const glm::vec3 from = first ? at : at - agent->Velocity() * kStep;
        record_.walks.push_back({WalkChange::What::Start, seen.number, from, agent->Destination()});
      } else if (walks && agent->Destination() != seen.destination) {
        record_.walks.push_back({WalkChange::What::Retarget, seen.number, glm::vec3(0.0F), agent->Destination()});
      } else if (!walks && seen.walking) {
        record_.walks.push_back({WalkChange::What::End, seen.number});
      }
      if (!first && (walks || seen.walking)) record_.walked += std::hypot(at.x - seen.at.x, at.z - seen.at.z);
      seen.walking = walks;
      seen.destination = agent->Destination();
      seen.at = at;
    }
    for (auto& [key, seen] : agents_)
      if (!seen.seen && std::exchange(seen.walking, false))
        record_.walks.push_back({WalkChange::What::End, seen.number});
    record_.walkers.push_back(walking);
  }

  void CaptureColliders(const std::vector<engine::Collider*>& colliders) {
    for (auto& [key, seen] : colliders_) seen.seen = false;
    for (engine::Collider* collider : colliders) {
      ColliderSeen& seen = colliders_[KeyOf(collider->Slot())];
      seen.seen = true;
      if (!collider->IsActive()) {
        Remove(seen);
        continue;
      }
      if (collider->IsTrigger && collider->Object().GetComponent<EntryCount>() == nullptr)
        collider->Object().AddComponent<EntryCount>().entries = &record_.entries;
      const engine::Pose pose = collider->Object().WorldPose();
      const BodyKind kind = KindOf(*collider);
      const engine::ColliderShape built = ShapeOf(*collider, pose.scale);
      const glm::vec3 position = pose.TransformPoint(collider->Center);
      if (seen.in && (kind != seen.kind || !(built == seen.built))) Remove(seen);
      if (!seen.in) {
        ShapeSettings settings{built, kind};
        if (kind == BodyKind::Dynamic) {
          const engine::RigidBody& body = *collider->Object().GetComponent<engine::RigidBody>();
          settings.mass = body.Mass;
          settings.drag = body.Drag;
          settings.angularDrag = body.AngularDrag;
          settings.gravity = body.UseGravity;
          settings.velocity = body.Velocity();
        }
        seen = {static_cast<std::uint16_t>(record_.shapes.size()), kind, built, position, pose.rotation, true, true};
        record_.shapes.push_back(settings);
        record_.shapeChanges.push_back({ShapeChange::What::Add, seen.shape, position, pose.rotation});
        continue;
      }
      // A dynamic body's motion is the simulation's own.
      if (kind == BodyKind::Dynamic || (position == seen.position && pose.rotation == seen.rotation)) continue;
      seen.position = position;
      seen.rotation = pose.rotation;
      record_.shapeChanges.push_back({ShapeChange::What::Move, seen.shape, position, pose.rotation});
    }
    for (auto& [key, seen] : colliders_)
      if (!seen.seen) Remove(seen);
  }

  void Remove(ColliderSeen& seen) {
    if (!std::exchange(seen.in, false)) return;
    record_.shapeChanges.push_back({ShapeChange::What::Remove, seen.shape});
  }

  FloorRecord& record_;
  std::unordered_map<std::uint64_t, AgentSeen> agents_;
  std::unordered_map<std::uint64_t, ColliderSeen> colliders_;
};

// The physics world as the engine makes its own (engine/physics/Physics.cpp): the
// same broadphase, dispatcher, solver, gravity and collision groups, and the same
// passing over a trigger's pairs in the narrow phase, since its contacts are looked
// for once after the step.
struct FloorPhysics {
  static constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
  static constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
  static constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
  static constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
  static constexpr int kAll = btBroadphaseProxy::AllFilter;
  static constexpr float kThinnest = 0.001F;

  struct Body {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btCollisionObject> object;
    std::vector<const btCollisionObject*> inside; // a trigger's bodies in it
  };

  struct Touching final : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* /*a*/, int /*partA*/,
                             int /*indexA*/, const btCollisionObjectWrapper* /*b*/, int /*partB*/,
                             int /*indexB*/) override {
      if (point.getDistance() <= 0.0F) touching = true;
      return 0.0F;
    }
  };

  static void SkipTriggerPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
        b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
      return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghostPairs;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<Body> bodies; // by shape number
  std::vector<int> triggers;
  std::vector<const btCollisionObject*> touchingNow;
  int entries = 0;

  explicit FloorPhysics(std::size_t shapes) : bodies(shapes) {
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    dispatcher.setNearCallback(SkipTriggerPairs);
    world.setGravity(btVector3(0.0F, -9.81F, 0.0F));
  }
  ~FloorPhysics() {
    for (Body& body : bodies)
      if (body.object) world.removeCollisionObject(body.object.get());
  }
  FloorPhysics(const FloorPhysics&) = delete;
  FloorPhysics& operator=(const FloorPhysics&) = delete;

  static std::unique_ptr<btCollisionShape> MakeShape(const engine::ColliderShape& shape) {
    switch (shape.kind) {
    case engine::ColliderShape::Kind::Box: {
      const glm::vec3 half = glm::max(shape.halfExtents, glm::vec3(kThinnest));
      auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
      box->setMargin(std::min(box->getMargin(), std::min({half.x, half.y, half.z}) * 0.5F));
      return box;
    }
    case engine::ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(shape.radius, kThinnest));
    case engine::ColliderShape::Kind::Capsule: {
      const float radius = std::max(shape.radius, kThinnest);
      if (shape.axis == 0) return std::make_unique<btCapsuleShapeX>(radius, shape.length);
      if (shape.axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, shape.length);
      return std::make_unique<btCapsuleShape>(radius, shape.length);
    }
    }
    return nullptr;
  }

  static btTransform TransformOf(const ShapeChange& change) {
    const glm::quat& q = change.rotation;
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w),
                       btVector3(change.position.x, change.position.y, change.position.z));
  }

  void Add(const ShapeSettings& settings, const ShapeChange& change) {
    Body& body = bodies[change.shape];
    body.shape = MakeShape(settings.shape);
    const btTransform transform = TransformOf(change);
    switch (settings.kind) {
    case BodyKind::Static:
      body.object = std::make_unique<btCollisionObject>();
      body.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      break;
    case BodyKind::Trigger:
      body.object = std::make_unique<btGhostObject>();
      body.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
      triggers.push_back(change.shape);
      break;
    case BodyKind::Kinematic: {
      body.motion = std::make_unique<btDefaultMotionState>(transform);
      btRigidBody::btRigidBodyConstructionInfo info(0.0F, body.motion.get(), body.shape.get());
      auto rigid = std::make_unique<btRigidBody>(info);
      rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      rigid->setActivationState(DISABLE_DEACTIVATION);
      body.object = std::move(rigid);
      break;
    }
    case BodyKind::Dynamic: {
      btVector3 inertia(0.0F, 0.0F, 0.0F);
      body.shape->calculateLocalInertia(settings.mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(settings.mass, nullptr, body.shape.get(), inertia);
      info.m_startWorldTransform = transform;
      body.object = std::make_unique<btRigidBody>(info);
      break;
    }
    }
    body.object->setCollisionShape(body.shape.get());
    body.object->setWorldTransform(transform);
    switch (settings.kind) {
    case BodyKind::Static:
      world.addCollisionObject(body.object.get(), kStaticGroup, kAll & ~kStaticGroup);
      break;
    case BodyKind::Trigger:
      world.addCollisionObject(body.object.get(), kTriggerGroup, kDynamicGroup | kKinematicGroup);
      break;
    case BodyKind::Kinematic:
      world.addRigidBody(static_cast<btRigidBody*>(body.object.get()), kKinematicGroup, kDynamicGroup | kTriggerGroup);
      break;
    case BodyKind::Dynamic: {
      auto* rigid = static_cast<btRigidBody*>(body.object.get());
      world.addRigidBody(rigid, kDynamicGroup, kAll);
      rigid->setDamping(1.0F - std::exp(-settings.drag), 1.0F - std::exp(-settings.angularDrag));
      if (!settings.gravity) {
        rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid->setGravity(btVector3(0.0F, 0.0F, 0.0F));
      }
      rigid->setLinearVelocity(btVector3(settings.velocity.x, settings.velocity.y, settings.velocity.z));
      break;
    }
    }
  }

  void Move(BodyKind kind, const ShapeChange& change) {
    Body& body = bodies[change.shape];
    const btTransform transform = TransformOf(change);
    // A kinematic body takes its pose from its motion state at the next step.
    if (kind == BodyKind::Kinematic) {
      body.motion->setWorldTransform(transform);
      return;
    }
    body.object->setWorldTransform(transform);
    world.updateSingleAabb(body.object.get());
  }

  void Remove(const ShapeChange& change) {
    Body& body = bodies[change.shape];
    for (const int trigger : triggers) std::erase(bodies[static_cast<std::size_t>(trigger)].inside, body.object.get());
    std::erase(triggers, static_cast<int>(change.shape));
    world.removeCollisionObject(body.object.get());
    body = Body{};
  }

  void Step() {
    world.stepSimulation(kStep, 0, kStep);
    for (const int trigger : triggers) {
      Body& zone = bodies[static_cast<std::size_t>(trigger)];
      auto& ghost = static_cast<btGhostObject&>(*zone.object);
      touchingNow.clear();
      for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
        btCollisionObject* other = ghost.getOverlappingObject(i);
        Touching touching;
        world.contactPairTest(&ghost, other, touching);
        if (!touching.touching) continue;
        touchingNow.push_back(other);
        if (std::find(zone.inside.begin(), zone.inside.end(), other) == zone.inside.end()) ++entries;
      }
      std::swap(zone.inside, touchingNow);
    }
  }
};

// The crowd as the engine makes its own (engine/nav/NavMeshBuild.cpp) and walks it
// (engine/nav/NavCrowd.cpp, an agent's parameters away from its destination).
struct FloorCrowd {
  static constexpr unsigned short kWalkFlag = 1; // what the build gives every walkable polygon

  struct Freer {
    void operator()(dtNavMesh* owned) const { dtFreeNavMesh(owned); }
    void operator()(dtNavMeshQuery* owned) const { dtFreeNavMeshQuery(owned); }
    void operator()(dtCrowd* owned) const { dtFreeCrowd(owned); }
  };
  std::unique_ptr<dtNavMesh, Freer> mesh{dtAllocNavMesh()};
  std::unique_ptr<dtNavMeshQuery, Freer> query{dtAllocNavMeshQuery()};
  std::unique_ptr<dtCrowd, Freer> crowd{dtAllocCrowd()};
  dtQueryFilter filter;
  float farthest = 0.0F; // half size of a search box that holds the whole mesh from anywhere on it
  bool ready = false;

  FloorCrowd(const std::vector<unsigned char>& data, int maxAgents, float widestRadius) {
    const int size = static_cast<int>(data.size());
    auto* bytes = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
    std::memcpy(bytes, data.data(), data.size());
    if (dtStatusFailed(mesh->init(bytes, size, DT_TILE_FREE_DATA))) {
      dtFree(bytes);
      return;
    }
    if (dtStatusFailed(query->init(mesh.get(), 2048)) || !crowd->init(maxAgents, widestRadius, mesh.get())) return;
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    filter.setIncludeFlags(kWalkFlag);
    filter.setExcludeFlags(0);
    const dtMeshHeader& header = *static_cast<const dtNavMesh&>(*mesh).getTile(0)->header;
    farthest = 2.0F * std::max({header.bmax[0] - header.bmin[0], header.bmax[1] - header.bmin[1],
                                header.bmax[2] - header.bmin[2]}) +
               100.0F;
    ready = true;
  }

  // The mesh point nearest `point`, near it first, then anywhere (a walk from out in
  // the street starts at the mesh's nearest point).
  bool Nearest(const glm::vec3& point, dtPolyRef& ref, glm::vec3& onMesh) const {
    const float near[3] = {2.0F, 4.0F, 2.0F};
    if (dtStatusSucceed(query->findNearestPoly(&point.x, near, &filter, &ref, &onMesh.x)) && ref != 0) return true;
    const float anywhere[3] = {farthest, farthest, farthest};
    return dtStatusSucceed(query->findNearestPoly(&point.x, anywhere, &filter, &ref, &onMesh.x)) && ref != 0;
  }

  static dtCrowdAgentParams ParamsOf(const AgentSettings& agent) {
    dtCrowdAgentParams params{};
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = agent.speed;
    params.collisionQueryRange = agent.radius * 12.0F;
    params.pathOptimizationRange = agent.radius * 30.0F;
    params.separationWeight = 0.0F;
    params.updateFlags = static_cast<unsigned char>(DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                                    DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE);
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    return params;
  }

  void Aim(int index, const glm::vec3& to) {
    dtPolyRef ref = 0;
    glm::vec3 onMesh{0.0F};
    if (index >= 0 && Nearest(to, ref, onMesh)) crowd->requestMoveTarget(index, ref, &onMesh.x);
  }

  // A destination moved a little (a customer aiming short of its place moves its own
  // nearly every frame) slides the end of the walker's path corridor over the floor,
  // where a new path would have the crowd find the walker's walls again; false when it
  // cannot, and a new path is asked for. The engine's own rule (NavCrowd.cpp): half a
  // unit at most, and nothing in between.
  bool Slide(int index, const glm::vec3& to) {
    constexpr float kSlideDistance = 0.5F;
    constexpr float kArrivedDistance = 0.01F;
    if (index < 0) return false;
    dtCrowdAgent& walker = *crowd->getEditableAgent(index);
    dtPolyRef ref = 0;
    glm::vec3 onMesh{0.0F};
    if (walker.state != DT_CROWDAGENT_STATE_WALKING || walker.targetState != DT_CROWDAGENT_TARGET_VALID ||
        walker.partial || !Nearest(to, ref, onMesh) ||
        std::hypot(onMesh.x - walker.targetPos[0], onMesh.z - walker.targetPos[2]) > kSlideDistance ||
        !walker.corridor.moveTargetPosition(&onMesh.x, query.get(), &filter))
      return false;
    const float* end = walker.corridor.getTarget();
    if (std::hypot(end[0] - onMesh.x, end[2] - onMesh.z) > kArrivedDistance) return false;
    walker.targetRef = walker.corridor.getLastPoly();
    std::copy_n(end, 3, walker.targetPos);
    return true;
  }
};

// What one play of the floor took and did.
struct FloorPlay {
  double setupSeconds = 0.0;
  double navSeconds = 0.0;
  double physicsSeconds = 0.0;
  int agentsMax = 0;
  int walkerCountMisses = 0;
  double walked = 0.0;
  int entries = 0;
  int replans = 0; // a walk's destination changed and a new path was asked for
  int slides = 0;  // ... and the end of its path slid there
  std::string error;
  double FrameSeconds() const { return navSeconds + physicsSeconds; }
};

// `slide`: a destination that moves a little slides the end of the path there, as
// the engine does, instead of asking for a new path each time.
FloorPlay PlayFloor(const FloorRecord& record, bool slide) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  FloorPlay play;
  const int maxAgents = engine::Navigation::Settings{}.maxAgents;
  const auto setup = Clock::now();
  FloorCrowd nav(record.mesh, maxAgents, std::max(record.widestRadius, engine::Navigation::Settings{}.agentRadius));
  FloorPhysics physics(record.shapes.size());
  if (!nav.ready) {
    play.error = "the game's navigation mesh did not load into the crowd";
    return play;
  }
  std::vector<int> crowdIndex(record.agents.size(), -1);
  std::vector<glm::vec3> stepFrom(record.agents.size(), glm::vec3(0.0F));
  std::vector<dtCrowdAgent*> active(static_cast<std::size_t>(maxAgents));

  const auto applyWalks = [&](std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t i = begin; i < end; ++i) {
      const WalkChange& change = record.walks[i];
      int& index = crowdIndex[change.agent];
      switch (change.what) {
      case WalkChange::What::Start: {
        if (index >= 0) nav.crowd->removeAgent(index);
        dtPolyRef ref = 0;
        glm::vec3 onMesh = change.from;
        (void)nav.Nearest(change.from, ref, onMesh);
        const dtCrowdAgentParams params = FloorCrowd::ParamsOf(record.agents[change.agent]);
        index = nav.crowd->addAgent(&onMesh.x, &params);
        if (index >= 0) stepFrom[change.agent] = glm::vec3(onMesh.x, onMesh.y, onMesh.z);
        nav.Aim(index, change.to);
        break;
      }
      case WalkChange::What::Retarget:
        if (slide && nav.Slide(index, change.to)) {
          ++play.slides;
        } else {
          nav.Aim(index, change.to);
          ++play.replans;
        }
        break;
      case WalkChange::What::End:
        if (index >= 0) nav.crowd->removeAgent(index);
        index = -1;
        break;
      }
    }
  };
  const auto applyShapes = [&](std::uint32_t begin, std::uint32_t end) {
    for (std::uint32_t i = begin; i < end; ++i) {
      const ShapeChange& change = record.shapeChanges[i];
      const ShapeSettings& settings = record.shapes[change.shape];
      switch (change.what) {
      case ShapeChange::What::Add:
        physics.Add(settings, change);
        break;
      case ShapeChange::What::Move:
        physics.Move(settings.kind, change);
        break;
      case ShapeChange::What::Remove:
        physics.Remove(change);
        break;
      }
    }
  };
  applyWalks(0, record.walksEnd[0]);
  applyShapes(0, record.shapesEnd[0]);
  auto frameStart = Clock::now();
  play.setupSeconds = seconds(setup, frameStart);

  for (std::size_t frame = 1; frame < record.walkers.size(); ++frame) {
    applyWalks(record.walksEnd[frame - 1], record.walksEnd[frame]);
    nav.crowd->update(kStep, nullptr);
    const auto navDone = Clock::now();
    applyShapes(record.shapesEnd[frame - 1], record.shapesEnd[frame]);
    physics.Step();
    const auto physicsDone = Clock::now();
    play.navSeconds += seconds(frameStart, navDone);
    play.physicsSeconds += seconds(navDone, physicsDone);

    // Untimed: how near the floor keeps to the game.
    const int walking = nav.crowd->getActiveAgents(active.data(), maxAgents);
    play.agentsMax = std::max(play.agentsMax, walking);
    play.walkerCountMisses += walking != record.walkers[frame] ? 1 : 0;
    for (std::size_t agent = 0; agent < crowdIndex.size(); ++agent)
      if (crowdIndex[agent] >= 0) {
        const float* at = nav.crowd->getAgent(crowdIndex[agent])->npos;
        play.walked += std::hypot(at[0] - stepFrom[agent].x, at[2] - stepFrom[agent].z);
        stepFrom[agent] = glm::vec3(at[0], at[1], at[2]);
      }
    frameStart = Clock::now();
  }
  play.entries = physics.entries;
  return play;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Arg `slide` 0: every change of a walk's destination asks the crowd for a new path;
// 1: a small one slides the end of the path instead, as the engine does.
void LibrariesAloneLargestLevel(benchmark::State& state) {
  const bool slide = state.range(0) != 0;
  FloorRecord record;
  FloorRecorder recorder(record);
  const bench::LargestLevelPlay watched = bench::PlayLargestLevel(nullptr, nullptr, true, &recorder);
  if (!watched.error.empty() || !watched.decided || record.mesh.empty() || record.Frames() != watched.frames) {
    state.SkipWithError(!watched.error.empty() ? watched.error.c_str()
                        : !watched.decided     ? "the level was not decided in the recorded play"
                        : record.mesh.empty()  ? "the game scene built no navigation mesh"
                                               : "the record missed frames of the play");
    return;
  }
  if (!record.meshKept) {
    state.SkipWithError("the navigation mesh was built again during the level");
    return;
  }
  const double frames = record.Frames();
  std::vector<double> floorFrame;
  std::vector<double> wholeFrame;
  std::vector<double> ratios;
  std::vector<double> navFrame;
  std::vector<double> physicsFrame;
  std::vector<double> setups;
  FloorPlay last;
  for (auto _ : state) {
    const bench::LargestLevelPlay whole = bench::PlayLargestLevel(nullptr, nullptr);
    if (!whole.error.empty() || whole.frames != record.Frames()) {
      state.SkipWithError(!whole.error.empty() ? whole.error.c_str()
                                               : "the whole play took other frames than the record");
      return;
    }
    last = PlayFloor(record, slide);
    if (!last.error.empty()) {
      state.SkipWithError(last.error.c_str());
      return;
    }
    state.SetIterationTime(whole.wallSeconds + last.setupSeconds + last.FrameSeconds());
    const double floorSeconds = last.FrameSeconds() / frames;
    const double wholeSeconds = whole.wallSeconds / frames;
    floorFrame.push_back(floorSeconds);
    wholeFrame.push_back(wholeSeconds);
    ratios.push_back(wholeSeconds / floorSeconds);
    navFrame.push_back(last.navSeconds / frames);
    physicsFrame.push_back(last.physicsSeconds / frames);
    setups.push_back(last.setupSeconds);
  }
  state.counters["frames"] = frames;
  state.counters["frame_us"] = 1e6 * Median(floorFrame);
  state.counters["nav_us"] = 1e6 * Median(navFrame);
  state.counters["physics_us"] = 1e6 * Median(physicsFrame);
  state.counters["setup_us"] = 1e6 * Median(setups);
  state.counters["speedup"] = kStep / Median(floorFrame);
  state.counters["whole_frame_us"] = 1e6 * Median(wholeFrame);
  state.counters["whole_over_floor"] = Median(ratios);
  state.counters["agents_max"] = last.agentsMax;
  state.counters["agents_max_game"] = *std::max_element(record.walkers.begin(), record.walkers.end());
  state.counters["walker_count_misses"] = last.walkerCountMisses;
  state.counters["walked_game"] = record.walked;
  state.counters["walked_floor"] = last.walked;
  state.counters["entries_game"] = record.entries;
  state.counters["entries_floor"] = last.entries;
  state.counters["replans"] = last.replans;
  state.counters["slides"] = last.slides;
  state.SetLabel("decided");
}
BENCHMARK(LibrariesAloneLargestLevel)
    ->ArgName("slide")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace
