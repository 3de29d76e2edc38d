#pragma once
// The Bullet side of a PhysicsWorld. Only the physics .cpp files include this header.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/detail/contact_model.h"
#include "platform/physics/detail/contact_tracker.h"
#include "platform/physics/detail/ray_targets.h"
#include "platform/physics/detail/static_mesh_index.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace platform {
class PhysicsWorld;
}

namespace platform::detail {

inline btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

struct BodyEntry;
struct ColliderEntry;

// What a Bullet collision object's user pointer names: a body, or a collider with an object
// of its own (static colliders and triggers).
struct Proxy {
  BodyEntry* body = nullptr;
  ColliderEntry* collider = nullptr;
};

// Where a shape sits on its body, from the local values between them.
struct PlaceOnBody {
  Vec3 position;
  Quat rotation;
  bool operator==(const PlaceOnBody&) const = default;
};

struct ColliderEntry {
  Collider* collider = nullptr;
  unsigned long long order = 0;   // registration order, which the pose pass keeps
  BodyEntry* owner = nullptr;     // the body whose compound holds the shape
  BodyEntry* attached = nullptr;  // the body it moves with (owner, or a trigger's body)
  int childIndex = -1;
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
  Proxy proxy;
  Vec3 center;  // shape centre in the object's local space
  float volume = 0;
  Vec3 builtScale;
  ColliderShape builtShape;  // the description and material it was built from
  bool builtTrigger = false;
  PhysicsMaterial builtMaterial;
  PlaceOnBody place;  // in its compound, when it was built
  uint64_t poseVersion = ~0ull;
  bool dirty = true;
  bool poseCheck = false;           // its transform moved since the last pose pass
  bool watching = false;            // its transform is watched (while it has a shape)
  BodyEntry* inCompound = nullptr;  // the body whose compound holds `shape` now
  BodyEntry* builtAttached = nullptr;
  bool indexed = false;  // queries find its triangles in the static mesh index
  int indexMoves = 0;    // times it moved while indexed
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  unsigned long long order = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderEntry*> children;  // in compound order
  Proxy proxy;
  Vec3 com;      // centre of mass in the object's rotated frame
  Vec3 autoCom;  // the colliders' volume-weighted centre, in the same frame
  uint64_t poseVersion = ~0ull;
  bool dirty = true;
  bool poseCheck = false;  // it or one of its colliders moved since the last pose pass
  bool watching = false;   // its transform is watched (not while parked)
  bool comMoved = false;   // only the centre of mass changed since the build
  bool inWorld = false;
  bool fresh = true;  // takes the component's stored velocities when first built
  Vec3 preStepVelocity;
  std::optional<Vec3> targetPosition;
  std::optional<Quat> targetRotation;
  int wheelCount = 0;
  bool movedToTarget = false;
  // A kinematic body without shapes has nothing to push and nothing to push it: it stays out of
  // the Bullet world and its pose is read from its transform (a ragdoll's bones while animated).
  bool parked = false;
  // Bumped by every rebuild and centre-of-mass move: joints built on the body redo their frames.
  unsigned generation = 0;
  int activeJoints = 0;  // constraints on it in the Bullet world
  // Continuous collision: the centre-of-mass pose before the step, the motion per step above
  // which the body is swept, and how far its shapes reach from the centre of mass.
  btTransform preStepPose = btTransform::getIdentity();
  float sweepThreshold = 0;
  float reach = 0;

  // The simulated body of a component, null until it is built.
  static btRigidBody* of(const Rigidbody& rb) {
    return rb.entry_ && rb.entry_->body && !rb.entry_->parked ? rb.entry_->body.get() : nullptr;
  }
  static BodyEntry* entryOf(const Rigidbody& rb) { return rb.entry_; }
};

// Broadphase pair test: layers, bodies involved, triggers.
struct PairFilter : btOverlapFilterCallback {
  const struct WorldState* state = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct JointEntry {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyEntry* a = nullptr;  // the body on the joint's object
  BodyEntry* b = nullptr;  // the connected body; null for the world
  unsigned generationA = 0, generationB = 0;
  bool inWorld = false;
  bool dirty = true;
};

struct WorldState : TransformWatcher {
  // Bullet's default pools hold 4,096 contact manifolds and algorithms (3.6 MB); a race of a few
  // bikes uses a few hundred, and Bullet takes more from the heap when a pool runs out.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }

  explicit WorldState(PhysicsWorld& owner);
  ~WorldState();
  WorldState(const WorldState&) = delete;
  WorldState& operator=(const WorldState&) = delete;

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config{poolSizes()};
  ContactModel contactModel{config};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  ContactTracker contacts;

  std::vector<std::unique_ptr<ColliderEntry>> colliders;  // registration order
  std::vector<std::unique_ptr<BodyEntry>> bodies;
  // The built bodies that are not parked, in registration order; remade with the structure.
  std::vector<BodyEntry*> simulated;
  std::vector<WheelCollider*> wheels;
  std::vector<std::unique_ptr<JointEntry>> joints;
  bool jointsDirty = false;
  // Body pairs that never collide, by their components' handles, smaller id first.
  std::set<std::pair<uint64_t, uint64_t>> ignoredPairs;
  bool structureDirty = true;
  // Centre-of-mass moves wait for the next sync; they need no structure pass.
  bool centresPending = false;
  // The entries on each watched transform.
  struct OnTransform {
    BodyEntry* body = nullptr;
    std::vector<ColliderEntry*> colliders;
  };
  std::unordered_map<const Transform*, OnTransform> watched;
  // Watched transforms told moved and not yet cleared; the moved colliders with objects of their
  // own, and the simulated bodies to check (moved, or with move targets).
  std::vector<Transform*> movedTransforms;
  std::vector<ColliderEntry*> movedColliders;
  std::vector<BodyEntry*> bodyChecks;
  unsigned long long nextOrder = 0;
  PhysicsWorld::WorkCounts counts;
  StaticMeshIndex staticMeshes;
  bool staticMeshesDirty = true;
  std::vector<char> meshAccepted;  // per indexed mesh, scratch for one query
  RayTargets rayTargets;

  // Brings the simulation up to date with the scene: membership, shapes, moved objects.
  void sync();
  void transformMoved(Transform& t) override;
  void transformReparented(Transform& t) override;
  void watch(BodyEntry& b);
  void watch(ColliderEntry& e);
  void unwatch(BodyEntry& b);
  void unwatch(ColliderEntry& e);
  // The body moved or has a move target: the next sync looks at it.
  void markBody(BodyEntry& b);
  // A collider's values were set: rebuilds only what the new values change.
  void colliderChanged(ColliderEntry& e);
  void beforeStep(float dt);
  void runWheels(float dt);
  // Sends fast bodies back to where their shapes first meet static or kinematic geometry.
  void sweepFastBodies();
  void afterStep();
  // The static mesh index, rebuilt first if static meshes came, went or moved.
  StaticMeshIndex& staticIndex();
  // What rays may meet outside the static mesh index, refilled first if it is out of date.
  RayTargets& rayCandidates();

  ColliderEntry* entryOf(const Collider& c) const;
  void removeCollider(Collider& c);
  void removeBody(Rigidbody& rb);
  void removeJoint(Joint& j);
  static uint64_t keyOf(const Rigidbody& rb);
  bool ignored(const Rigidbody& a, const Rigidbody& b) const;
  bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
  // The collider behind a collision object, given the compound child index when it is a body.
  Collider* colliderOf(const btCollisionObject* object, int childIndex) const;
  BodyEntry* bodyFor(const Collider& c) const;

  Vec3 preStepVelocity(const btCollisionObject* object) const;
  bool rayTest(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t mask,
               bool hitTriggers, const BodyEntry* ignore);

 private:
  // The first surface a body's shapes run into moving from one pose of its centre of mass to
  // another: the fraction of the path, the surface's normal and its object (null for none).
  struct PathHit {
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
    const btCollisionObject* object = nullptr;
  };
  // `others`: whether anything besides the index may stop it (Bullet's own sweep is skipped).
  PathHit sweepBody(BodyEntry& b, StaticMeshIndex& index, bool others, const btTransform& from,
                    const btTransform& to);
  void sweepStaticMeshes(StaticMeshIndex& index, const btConvexShape& shape,
                         const btTransform& from, const btTransform& to,
                         const btCollisionObject& body,
                         btCollisionWorld::ConvexResultCallback& result);
  void syncStructure();
  void syncJoints();
  void buildJoint(JointEntry& j, BodyEntry& a, BodyEntry* b);
  void dropConstraint(JointEntry& j);
  void clearMoves();
  // Drops a collider's pending pose check (it is rebuilt or no longer watched).
  void forgetCheck(ColliderEntry& e);
  // Writes back a body's pose, telling the watched things below it only if there are any.
  void writePose(BodyEntry& b, Vec3 p, Quat q);
  void syncPoses();
  void buildCollider(ColliderEntry& e);
  void dropOwnObject(ColliderEntry& e);
  void detachShape(ColliderEntry& e);
  void buildBody(BodyEntry& b);
  void moveCentreOfMass(BodyEntry& b);
  void moveCentres();
  void applyMaterial(ColliderEntry& e);
  void forgetContacts(const btCollisionObject& object);
  void updateSweepBounds(BodyEntry& b);
  void placeBody(BodyEntry& b);
  void updateSprungMasses();
};

// Where a collider's shape sits in the world now.
btTransform colliderPose(const ColliderEntry& e);
// A body's centre-of-mass pose for its object's pose.
btTransform bodyPose(const BodyEntry& b, Vec3 p, Quat q);
bool hasAnyRotationFreeze(RigidbodyConstraints c);
// Where a collider sits on its body, from the local values between them.
PlaceOnBody placeOnBody(const ColliderEntry& e, const Transform& body);

}  // namespace platform::detail
