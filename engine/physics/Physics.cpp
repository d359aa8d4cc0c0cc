#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/ShapeRaycast.h"

namespace engine {

namespace {

// Decides the Bullet class, collision group and mask an entry gets in Build, and whether its
// object's transform is read or written.
enum class Kind { Static, Kinematic, Dynamic, Trigger };

// Collision groups. Static scenery meets only what moves; triggers see only
// bodies; rays see everything but triggers.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
// Bullet pairs two objects only when each one's mask admits the other's group. A static shape's
// mask admits kinematic ones, but the kinematic mask in Build leaves static out, so those two are
// not tested against each other.
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kAll = btBroadphaseProxy::AllFilter;
constexpr int kRayMask = kAll & ~kTriggerGroup;

// Shapes thinner than this get a collision margin that fits inside them, so a
// flat box (a floor of size 0 in y) still stops rays.
constexpr float kThinnest = 0.001F;

btVector3 ToBullet(const glm::vec3& v) { return {v.x, v.y, v.z}; }
// Bullet's quaternion takes w last and glm's takes it first, so the order changes in both
// directions.
btQuaternion ToBullet(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& shape) {
  switch (shape.kind) {
  case ColliderShape::Kind::Box: {
    // Only the Bullet shape is thickened. Entry::built keeps the sizes the collider asked for, so
    // Sync can compare it with a fresh ScaledShape without seeing a change.
    const glm::vec3 half = glm::max(shape.halfExtents, glm::vec3(kThinnest));
    auto box = std::make_unique<btBoxShape>(ToBullet(half));
    box->setMargin(std::min(box->getMargin(), std::min({half.x, half.y, half.z}) * 0.5F));
    return box;
  }
  case ColliderShape::Kind::Sphere:
    return std::make_unique<btSphereShape>(std::max(shape.radius, kThinnest));
  case ColliderShape::Kind::Capsule: {
    const float radius = std::max(shape.radius, kThinnest);
    // Bullet's capsule height is also measured between the cap centres, so `length` goes in
    // unchanged.
    if (shape.axis == 0) return std::make_unique<btCapsuleShapeX>(radius, shape.length);
    if (shape.axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, shape.length);
    return std::make_unique<btCapsuleShape>(radius, shape.length);
  }
  }
  return nullptr;
}

// Whether two objects whose bounding boxes meet really touch.
struct Touching final : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* /*a*/, int /*partA*/, int /*indexA*/,
                           const btCollisionObjectWrapper* /*b*/, int /*partB*/, int /*indexB*/) override {
    // Bullet can report a point while there is still a gap, with a positive distance; only contact
    // or overlap counts.
    if (point.getDistance() <= 0.0F) touching = true;
    return 0.0F;
  }
};

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The root's flag decides for the whole tree; a flag on the object itself counts only if it is the
// root.
bool KeptAcrossLoads(const SceneObject& object) {
  const SceneObject* root = &object;
  while (root->Parent() != nullptr) root = root->Parent();
  return root->KeptAcrossLoads();
}

} // namespace

struct Physics::Impl {
  struct Entry {
    Handle<Collider> collider;
    Handle<RigidBody> body; // none for a collider that is not a body
    Kind kind = Kind::Static;
    ColliderShape built;
    float mass = 0.0F;
    bool follower = false;    // a dynamic body's further collider, following its object
    bool saidNowhere = false; // its object stood at a point that is not finite
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btDefaultMotionState> motion; // kinematic bodies: where the object wants it
    std::unique_ptr<btCollisionObject> object;
    // Where the shape stood at the last sync or write-back, to skip the unmoved
    // and to tell a dynamic body's teleport from its own motion.
    glm::vec3 position{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    // The object's world pose stamp and scale, and the collider's centre, when the
    // shape was last placed: while all three hold, it stands where it was.
    std::uint64_t poseStamp = 0;
    glm::vec3 scale{1.0F};
    glm::vec3 center{0.0F};
    // Compared with the bodies found after the next step, to tell a new arrival from one that was
    // already there.
    std::vector<Handle<Collider>> inside; // a trigger's bodies now in it
    // False for a slot waiting in freeSlots. Such entries stay in the vector, so each loop over
    // `entries` has to skip them.
    bool used = false;
  };
  struct Entered {
    Handle<Collider> trigger;
    Handle<Collider> other;
  };

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghostPairs;
  btSequentialImpulseConstraintSolver solver;
  // Holds pointers to the members above, so it is declared after them and destroyed before them.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

  std::vector<Entry> entries;
  std::vector<int> freeSlots;
  std::vector<Entered> entered;    // found during this frame's fixed steps
  std::vector<Entered> delivering; // kept so that steady state allocates nothing
  std::vector<Handle<Collider>> touchingNow;
  double unsimulated = 0.0; // game seconds not yet simulated

  // A trigger's contacts are looked for once, after the step (FindEntries). The
  // step's own narrow phase would find them again, as costly a test as that one,
  // for nothing: a trigger pushes nobody and nobody pushes it.
  static void SkipTriggerPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
        b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
      return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  }

  Impl() {
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    dispatcher.setNearCallback(SkipTriggerPairs);
    // Sync updates the box of every shape it moves, and the step those of the bodies
    // awake; static shapes and sleeping bodies keep theirs.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0.0F, -9.81F, 0.0F));
  }

  ~Impl() {
    // `entries` is declared after `world` and so is destroyed first; the world must let go of the
    // objects before that, as its own destructor still visits those it holds.
    for (Entry& entry : entries)
      if (entry.object) world.removeCollisionObject(entry.object.get());
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Entry& At(int slot) { return entries[static_cast<std::size_t>(slot)]; }
  int SlotCount() const { return static_cast<int>(entries.size()); }

  static Kind KindOf(const Collider& collider, const RigidBody* body) {
    // The order matters: a trigger stays a trigger even with a RigidBody on its object, and a body
    // that is switched off counts as none.
    if (collider.IsTrigger) return Kind::Trigger;
    if (body == nullptr || !body->IsActive()) return Kind::Static;
    return body->IsKinematic ? Kind::Kinematic : Kind::Dynamic;
  }

  // Only the first collider on a dynamic body's object is simulated.
  static bool IsSimulated(const Collider& collider, const RigidBody& body) {
    std::vector<Collider*> colliders;
    body.Object().GetComponents(colliders);
    for (Collider* other : colliders)
      if (other->IsActive() && !other->IsTrigger) return other == &collider;
    return true;
  }

  // Where the shape of a collider centred at `center` stands under `pose`; false,
  // with the outputs left as they were, when that is no point a float can hold.
  static bool Place(const Pose& pose, const glm::vec3& center, glm::vec3& position, glm::quat& rotation) {
    const glm::vec3 placed = pose.TransformPoint(center);
    if (!Finite(placed) || !Finite(pose.rotation)) return false;
    position = placed;
    rotation = pose.rotation;
    return true;
  }

  static btTransform Transform(const Entry& entry) {
    return btTransform(ToBullet(entry.rotation), ToBullet(entry.position));
  }

  // Says once per collider that its object stands nowhere a shape can be.
  static void SayNowhere(Entry& entry, const SceneObject& object) {
    if (entry.saidNowhere) return;
    entry.saidNowhere = true;
    log::Error(fmt::format("physics: '{}' stands at a point that is not finite; its collider stays where it was",
                           object.Name()));
  }

  void Build(int slot, Collider& collider) {
    Entry& entry = At(slot);
    SceneObject& object = collider.Object();
    RigidBody* body = object.GetComponent<RigidBody>();
    entry.collider = collider;
    entry.body = body;
    entry.kind = KindOf(collider, body);
    entry.follower = entry.kind == Kind::Dynamic && !IsSimulated(collider, *body);
    if (entry.follower) entry.kind = Kind::Kinematic;
    const Pose pose = object.WorldPose();
    entry.built = collider.ScaledShape(pose.scale);
    entry.shape = MakeShape(entry.built);
    entry.poseStamp = object.WorldPoseStamp();
    entry.scale = pose.scale;
    entry.center = collider.SafeCenter();
    if (!Place(pose, entry.center, entry.position, entry.rotation)) SayNowhere(entry, object);
    const btTransform transform = Transform(entry);

    switch (entry.kind) {
    case Kind::Static: {
      entry.object = std::make_unique<btCollisionObject>();
      entry.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      // Asleep, as the world puts a static body of its own: the step then leaves its
      // box alone (Sync updates the box of a shape it moves) and wakes nothing by it.
      entry.object->setActivationState(ISLAND_SLEEPING);
      break;
    }
    case Kind::Trigger: {
      entry.object = std::make_unique<btGhostObject>();
      entry.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
      entry.object->setActivationState(ISLAND_SLEEPING); // as a static shape: its overlaps are kept all the same
      break;
    }
    case Kind::Kinematic: {
      entry.motion = std::make_unique<btDefaultMotionState>(transform);
      btRigidBody::btRigidBodyConstructionInfo info(0.0F, entry.motion.get(), entry.shape.get());
      auto rigid = std::make_unique<btRigidBody>(info);
      rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      rigid->setActivationState(DISABLE_DEACTIVATION);
      entry.object = std::move(rigid);
      break;
    }
    case Kind::Dynamic: {
      body->Repair();
      entry.mass = body->Mass;
      btVector3 inertia(0.0F, 0.0F, 0.0F);
      entry.shape->calculateLocalInertia(body->Mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(body->Mass, nullptr, entry.shape.get(), inertia);
      info.m_startWorldTransform = transform;
      entry.object = std::make_unique<btRigidBody>(info);
      break;
    }
    }
    entry.object->setCollisionShape(entry.shape.get());
    entry.object->setWorldTransform(transform);
    entry.object->setUserIndex(slot);

    switch (entry.kind) {
    case Kind::Static:
      world.addCollisionObject(entry.object.get(), kStaticGroup, kAll & ~kStaticGroup);
      break;
    case Kind::Trigger:
      world.addCollisionObject(entry.object.get(), kTriggerGroup, kDynamicGroup | kKinematicGroup);
      break;
    case Kind::Kinematic:
      world.addRigidBody(static_cast<btRigidBody*>(entry.object.get()), kKinematicGroup, kDynamicGroup | kTriggerGroup);
      break;
    case Kind::Dynamic: {
      auto* rigid = static_cast<btRigidBody*>(entry.object.get());
      world.addRigidBody(rigid, kDynamicGroup, kAll);
      Tune(*rigid, *body);
      break;
    }
    }
  }

  // Settings a dynamic body may change at any time.
  void Tune(btRigidBody& rigid, const RigidBody& body) const {
    // Damping of d keeps (1 - d)^t of the speed after t seconds; this keeps
    // e^(-Drag t), which loses Drag x step of the speed per step.
    rigid.setDamping(1.0F - std::exp(-body.Drag), 1.0F - std::exp(-body.AngularDrag));
    const bool gravity = (rigid.getFlags() & BT_DISABLE_WORLD_GRAVITY) == 0;
    // Sync calls this every frame. Without the early return, activate below would keep every body
    // with a lasting setting awake.
    if (gravity == body.UseGravity) return;
    rigid.setFlags(body.UseGravity ? rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                   : rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(body.UseGravity ? world.getGravity() : btVector3(0.0F, 0.0F, 0.0F));
    rigid.activate(true);
  }

  // Bodies asleep on a shape that goes would hang in the air where it was.
  void WakeAround(const btCollisionObject& leaving) {
    btVector3 low;
    btVector3 high;
    leaving.getCollisionShape()->getAabb(leaving.getWorldTransform(), low, high);
    for (Entry& entry : entries) {
      if (!entry.used || entry.kind != Kind::Dynamic || entry.object.get() == &leaving) continue;
      btVector3 bodyLow;
      btVector3 bodyHigh;
      entry.object->getCollisionShape()->getAabb(entry.object->getWorldTransform(), bodyLow, bodyHigh);
      if (TestAabbAgainstAabb2(low, high, bodyLow, bodyHigh)) entry.object->activate(true);
    }
  }

  // Takes the entry out of the simulation; it keeps its slot.
  void Unbuild(Entry& entry) {
    // Comes before the removal, while the shape and its transform can still be read. Nothing rests
    // on a trigger, so its going wakes nobody.
    if (entry.object && entry.kind != Kind::Trigger) WakeAround(*entry.object);
    // For a rigid body, Bullet's dynamics world passes this on to removeRigidBody, so one call
    // serves every kind. The object leaves the world before its memory is freed.
    if (entry.object) world.removeCollisionObject(entry.object.get());
    entry.object.reset();
    entry.motion.reset();
    entry.shape.reset();
  }

  void Drop(int slot) {
    Entry& entry = At(slot);
    Unbuild(entry);
    // A collider switched off inside a trigger is forgotten there, so it counts as entering if it
    // comes back. This has to happen before the entry, and the handle in it, is cleared.
    for (Entry& trigger : entries)
      if (trigger.used && trigger.kind == Kind::Trigger) std::erase(trigger.inside, entry.collider);
    if (Collider* collider = entry.collider.Get()) collider->body_ = -1;
    entry = Entry{};
    // The vector does not shrink, so the slots of the other colliders stay valid.
    freeSlots.push_back(slot);
  }

  Entry* Find(const Collider& collider) {
    const int slot = collider.body_;
    if (slot < 0 || slot >= static_cast<int>(entries.size())) return nullptr;
    Entry& entry = At(slot);
    // A number in range is not enough: the slot must be in use and lead back to this very
    // collider, or a stale number would find whoever has the slot now.
    return entry.used && entry.collider.Get() == &collider ? &entry : nullptr;
  }

  void Rebuild(Entry& entry, Collider& collider) {
    const int slot = static_cast<int>(&entry - entries.data());
    // A trigger rebuilt for a new scale, say, keeps its list, so bodies already in it are not
    // reported again. If it is no longer a trigger, the list is dropped.
    std::vector<Handle<Collider>> inside = std::move(entry.inside);
    Unbuild(entry);
    Build(slot, collider);
    if (entry.kind == Kind::Trigger) entry.inside = std::move(inside);
  }

  // Brings every shape to where its object stands now.
  void Sync() {
    for (int slot = 0; slot < SlotCount(); ++slot) {
      Entry& entry = At(slot);
      if (!entry.used) continue;
      Collider* collider = entry.collider.Get();
      if (collider == nullptr) { // its world went without deactivating it
        Drop(slot);
        continue;
      }
      const SceneObject& object = collider->Object();
      const std::uint64_t stamp = object.WorldPoseStamp();
      const bool posed = stamp != entry.poseStamp;
      if (posed) {
        entry.poseStamp = stamp;
        entry.scale = object.LossyScale();
      }
      RigidBody* body = entry.body.Get();
      const Kind kind = KindOf(*collider, body);
      const bool kindChanged = kind != entry.kind && !(entry.follower && kind == Kind::Dynamic);
      if (kindChanged || collider->ScaledShape(entry.scale) != entry.built ||
          (entry.kind == Kind::Dynamic && body->Mass != entry.mass)) {
        Rebuild(entry, *collider);
        continue;
      }
      if (entry.kind == Kind::Dynamic) {
        body->Repair();
        Tune(static_cast<btRigidBody&>(*entry.object), *body);
      }
      const glm::vec3 center = collider->SafeCenter();
      if (!posed && center == entry.center) continue;
      entry.center = center;
      glm::vec3 position = entry.position;
      glm::quat rotation = entry.rotation;
      if (!Place(object.WorldPose(), center, position, rotation)) SayNowhere(entry, object);
      if (position == entry.position && rotation == entry.rotation) continue;
      entry.position = position;
      entry.rotation = rotation;
      const btTransform transform = Transform(entry);
      entry.object->setWorldTransform(transform);
      if (entry.kind == Kind::Kinematic) {
        entry.motion->setWorldTransform(transform);
      } else if (entry.kind == Kind::Dynamic) {
        // A write to the transform of a simulated object moves it there.
        entry.object->setInterpolationWorldTransform(transform);
        entry.object->activate(true);
      }
      world.updateSingleAabb(entry.object.get());
    }
  }

  void ApplyForces() {
    for (Entry& entry : entries) {
      if (!entry.used) continue;
      RigidBody* body = entry.body.Get();
      if (body == nullptr || body->pendingForce_ == glm::vec3(0.0F)) continue;
      if (entry.kind == Kind::Dynamic && Finite(body->pendingForce_)) {
        auto& rigid = static_cast<btRigidBody&>(*entry.object);
        // Bullet does not move sleeping bodies, so the force would be lost on one.
        rigid.activate(true);
        rigid.applyCentralForce(ToBullet(body->pendingForce_));
      }
      body->pendingForce_ = glm::vec3(0.0F);
    }
  }

  // Whether the solver has nothing to do this step: no body is awake, and none is
  // paired in the broadphase with anything that moves (a kinematic body meeting a
  // sleeping one wakes it within the step). Pairs are made as boxes move, so those
  // of this step are all there once Sync has run; the ones the step would clear
  // away only make it think twice.
  bool Quiet() {
    bool anyBody = false;
    for (const Entry& entry : entries) {
      if (!entry.used || entry.kind != Kind::Dynamic) continue;
      if (entry.object->isActive()) return false;
      anyBody = true;
    }
    if (!anyBody) return true;
    btOverlappingPairCache& pairs = *broadphase.getOverlappingPairCache();
    for (int i = 0; i < pairs.getNumOverlappingPairs(); ++i) {
      const btBroadphasePair& pair = pairs.getOverlappingPairArray()[i];
      const Kind a = KindAt(*pair.m_pProxy0);
      const Kind b = KindAt(*pair.m_pProxy1);
      const auto moves = [](Kind kind) { return kind == Kind::Dynamic || kind == Kind::Kinematic; };
      if ((a == Kind::Dynamic && moves(b)) || (b == Kind::Dynamic && moves(a))) return false;
    }
    return true;
  }

  Kind KindAt(const btBroadphaseProxy& proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    return At(object->getUserIndex()).kind;
  }

  // What a step of a quiet world changes, and nothing else: the kinematic bodies'
  // motion (the speed a body they meet later is pushed with), their boxes, and the
  // broadphase's pairs, which the triggers read (made as boxes move, cleared here
  // once they part). Boxes and pairs are refreshed as a full step refreshes them, so
  // the broadphase stands as it would when the next full step comes. The rest of a
  // step (contacts, islands, the solver, moving the bodies) would find every body
  // asleep and alone.
  void QuietStep() {
    for (Entry& entry : entries)
      if (entry.used && entry.kind == Kind::Kinematic)
        static_cast<btRigidBody&>(*entry.object).saveKinematicState(kFixedStep);
    world.updateAabbs();
    world.computeOverlappingPairs();
  }

  void FindEntries() {
    for (Entry& trigger : entries) {
      if (!trigger.used || trigger.kind != Kind::Trigger) continue;
      auto& ghost = static_cast<btGhostObject&>(*trigger.object);
      touchingNow.clear();
      for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
        btCollisionObject* other = ghost.getOverlappingObject(i);
        // Only bodies come here: the trigger's collision mask leaves everything else out.
        const Entry& body = At(other->getUserIndex());
        Touching touching;
        // The overlap list comes from bounding boxes, which can meet while the shapes are apart,
        // at a sphere's corner for instance.
        world.contactPairTest(&ghost, other, touching);
        if (!touching.touching) continue;
        touchingNow.push_back(body.collider);
        if (std::find(trigger.inside.begin(), trigger.inside.end(), body.collider) == trigger.inside.end())
          entered.push_back({trigger.collider, body.collider});
      }
      // The new list replaces the old one, whose memory serves the next trigger. With A inside and
      // A and B touching now, only B is reported; once A has left, its return is reported again.
      std::swap(trigger.inside, touchingNow);
    }
  }

  void WriteBack() {
    for (Entry& entry : entries) {
      if (!entry.used || entry.kind != Kind::Dynamic) continue;
      Collider* collider = entry.collider.Get();
      RigidBody* body = entry.body.Get();
      if (collider == nullptr || body == nullptr) continue;
      auto& rigid = static_cast<btRigidBody&>(*entry.object);
      // Asleep, the body has not moved since its last write-back, nor has its object.
      if (!rigid.isActive() && entry.poseStamp == collider->Object().WorldPoseStamp()) {
        body->velocity_ = ToGlm(rigid.getLinearVelocity());
        continue;
      }
      const btTransform& transform = rigid.getWorldTransform();
      SceneObject& object = collider->Object();
      const glm::quat rotation = glm::normalize(ToGlm(transform.getRotation()));
      const glm::vec3 origin = ToGlm(transform.getOrigin());
      if (!Finite(origin) || !Finite(rotation) || !Finite(ToGlm(rigid.getLinearVelocity()))) {
        // Pushed past what a float holds: the body stops where it last was.
        SayNowhere(entry, object);
        rigid.setWorldTransform(Transform(entry));
        rigid.setInterpolationWorldTransform(Transform(entry));
        rigid.setLinearVelocity(btVector3(0.0F, 0.0F, 0.0F));
        rigid.setAngularVelocity(btVector3(0.0F, 0.0F, 0.0F));
        body->velocity_ = glm::vec3(0.0F);
        continue;
      }
      const glm::vec3 offset = rotation * (object.LossyScale() * collider->Center);
      object.SetRotation(rotation);
      object.SetPosition(origin - offset);
      // Read back what the object holds now, so the next sync sees no teleport.
      Place(object.WorldPose(), collider->Center, entry.position, entry.rotation);
      entry.poseStamp = object.WorldPoseStamp();
      body->velocity_ = ToGlm(rigid.getLinearVelocity());
    }
  }

  // The bounding boxes along a ray give the candidates; each is met exactly.
  struct Nearest final : btBroadphaseRayCallback {
    Nearest(const Impl& impl, const Ray& unit, float reach) : owner(impl), ray(unit), distance(reach) {
      for (int axis = 0; axis < 3; ++axis) {
        const float d = unit.direction[axis];
        // Bullet's box test multiplies by the inverse direction and uses its sign to pick the side
        // met first. A zero component gets a huge inverse in place of a division by zero.
        m_rayDirectionInverse[axis] = d == 0.0F ? BT_LARGE_FLOAT : 1.0F / d;
        m_signs[axis] = m_rayDirectionInverse[axis] < 0.0F ? 1U : 0U;
      }
      m_lambda_max = reach;
    }

    bool process(const btBroadphaseProxy* proxy) override {
      if ((proxy->m_collisionFilterGroup & kRayMask) == 0) return true;
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const Entry& entry = owner.entries[static_cast<std::size_t>(object->getUserIndex())];
      // The ray is turned into the shape's own frame. The conjugate of a unit quaternion is its
      // inverse, and turning and shifting keep lengths, so the distance found there also holds in
      // the world; scale is already part of `built`.
      const glm::quat toLocal = glm::conjugate(entry.rotation);
      const Ray local{toLocal * (ray.origin - entry.position), toLocal * ray.direction};
      // `distance` starts at the reach and shrinks with each hit, so candidates can come in any
      // order and the nearest remains.
      if (const std::optional<float> at = ShapeRaycast(entry.built, local); at && *at <= distance) {
        distance = *at;
        hit = &entry;
      }
      return true;
    }

    const Impl& owner;
    Ray ray;
    float distance;
    const Entry* hit = nullptr;
  };

  void Deliver() {
    delivering.clear();
    // The list is moved out before any handler runs, so a handler that leads to OnSceneUnload,
    // which clears `entered`, does not disturb this loop.
    std::swap(delivering, entered);
    for (const Entered& entry : delivering) {
      Collider* trigger = entry.trigger.Get();
      Collider* other = entry.other.Get();
      // Checked for each entry as its turn comes, because an earlier handler may have destroyed
      // either side or switched the trigger off.
      if (trigger == nullptr || other == nullptr || !trigger->IsActive()) continue;
      SceneObject& host = trigger->Object();
      SceneObject& visitor = other->Object();
      // Components added by a handler hear from the next entry on.
      const std::size_t count = host.ComponentCount();
      // The count is asked again on each pass because a handler may remove components, which would
      // leave the old count past the end.
      for (std::size_t i = 0; i < count && i < host.ComponentCount(); ++i) {
        Component& component = host.ComponentAt(i);
        if (component.IsActive()) component.OnTriggerEntered(visitor);
      }
    }
    delivering.clear();
  }
};

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
  // Colliders can outlive the stage; with body_ at -1 their OnDeactivate returns without looking
  // for it.
  for (Impl::Entry& entry : impl_->entries)
    if (Collider* collider = entry.collider.Get(); collider != nullptr && entry.used) collider->body_ = -1;
}

void Physics::Attach(Collider& collider) {
  if (impl_->Find(collider) != nullptr) return;
  int slot = 0;
  if (impl_->freeSlots.empty()) {
    slot = static_cast<int>(impl_->entries.size());
    // Growing can move the entries, so no Entry reference may be held across an attach. Slot
    // numbers stay valid, and so do Bullet's pointers, since the objects and shapes are allocated
    // separately.
    impl_->entries.emplace_back();
  } else {
    slot = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  }
  impl_->At(slot).used = true;
  collider.body_ = slot;
  impl_->Build(slot, collider);
}

void Physics::Detach(Collider& collider) {
  if (impl_->Find(collider) != nullptr) impl_->Drop(collider.body_);
  collider.body_ = -1;
}

void Physics::Rebuild(SceneObject& object) {
  std::vector<Collider*> colliders;
  object.GetComponents(colliders);
  // Build looks up the RigidBody and chooses the simulated collider afresh, while Sync goes by
  // what the entry already holds. A RigidBody added to an object whose colliders are attached is
  // picked up by a rebuild.
  for (Collider* collider : colliders)
    if (Impl::Entry* entry = impl_->Find(*collider)) impl_->Rebuild(*entry, *collider);
}

void Physics::Step(World& world) {
  Impl& impl = *impl_;
  impl.Sync();
  impl.unsimulated += world.GetClock().SimulationDeltaTime();
  // A frame of exactly one step must not come out a hair short.
  constexpr double kSlack = 1e-6;
  int steps = 0;
  while (impl.unsimulated + kSlack >= kFixedStep && steps < kMaxSubSteps) {
    if (steps == 0) impl.ApplyForces();
    if (impl.Quiet())
      impl.QuietStep();
    else
      impl.world.stepSimulation(kFixedStep, 0, kFixedStep);
    impl.FindEntries();
    impl.unsimulated -= kFixedStep;
    ++steps;
  }
  if (steps == kMaxSubSteps) impl.unsimulated = 0.0;
  impl.unsimulated = std::max(impl.unsimulated, 0.0);
  if (steps > 0) impl.WriteBack();
  impl.Deliver();
}

void Physics::OnSceneUnload(World& /*world*/) {
  Impl& impl = *impl_;
  for (int slot = 0; slot < impl.SlotCount(); ++slot) {
    Impl::Entry& entry = impl.At(slot);
    if (!entry.used) continue;
    const Collider* collider = entry.collider.Get();
    // Colliders under a kept root stay attached with their slots and, for triggers, their lists of
    // bodies inside.
    if (collider == nullptr || !KeptAcrossLoads(collider->Object())) impl.Drop(slot);
  }
  // Arrivals noted but not yet delivered belong to the scene that goes.
  impl.entered.clear();
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance) {
  const float length = glm::length(ray.direction);
  const float reach = std::min(maxDistance, kMaxRayReach);
  const bool finite = std::isfinite(ray.origin.x) && std::isfinite(ray.origin.y) && std::isfinite(ray.origin.z);
  // Written as !(x > 0) so that NaN is refused along with zero and negative values. An infinite
  // maxDistance is fine, as the minimum above has cut it to kMaxRayReach.
  if (!(length > 0.0F) || !std::isfinite(length) || !(reach > 0.0F) || !finite) return std::nullopt;
  impl_->Sync();
  // With a unit direction, distances along the ray are world units: (0, 0, 4) becomes (0, 0, 1),
  // and a hit at 3 is three units away.
  const Ray unit{ray.origin, ray.direction / length};
  Impl::Nearest nearest(*impl_, unit, reach);
  impl_->broadphase.rayTest(ToBullet(unit.origin), ToBullet(unit.PointAt(reach)), nearest);
  if (!nearest.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = nearest.hit->collider;
  hit.distance = nearest.distance;
  hit.point = unit.PointAt(nearest.distance);
  return hit;
}

glm::vec3 Physics::Gravity() const { return ToGlm(impl_->world.getGravity()); }
void Physics::SetGravity(const glm::vec3& gravity) {
  impl_->world.setGravity(ToBullet(gravity));
  // The world passes a new gravity on to awake bodies only.
  for (Impl::Entry& entry : impl_->entries) {
    if (!entry.used || entry.kind != Kind::Dynamic) continue;
    auto& rigid = static_cast<btRigidBody&>(*entry.object);
    // This flag marks a body whose UseGravity is off; its own gravity of zero has to stay.
    if ((rigid.getFlags() & BT_DISABLE_WORLD_GRAVITY) != 0) continue;
    rigid.setGravity(ToBullet(gravity));
    // A body asleep on the floor would not notice that down is now elsewhere.
    rigid.activate(true);
  }
}

} // namespace engine
