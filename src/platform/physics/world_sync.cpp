// WorldState's pose passes: moved transforms and move targets into Bullet before a query or step,
// the step's drag and gravity, and the simulated poses written back after it.

#include "platform/physics/detail/world_state.h"

#include <algorithm>

#include "platform/physics/physics_world.h"

namespace platform::detail {

namespace {
// A ball turned about its centre (a spinning wheel) is the same shape in the same place.
bool samePlace(const ColliderEntry& e, const PlaceOnBody& place) {
  if (e.shape && e.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
    return place.position == e.place.position;
  return place == e.place;
}

Vec3 withoutFrozenSpin(Vec3 w, Quat q, RigidbodyConstraints c) {
  if (!hasAnyRotationFreeze(c)) return w;
  Vec3 local = q.inverse() * w;
  if (hasFlag(c, RigidbodyConstraints::FreezeRotationX)) local.x = 0;
  if (hasFlag(c, RigidbodyConstraints::FreezeRotationY)) local.y = 0;
  if (hasFlag(c, RigidbodyConstraints::FreezeRotationZ)) local.z = 0;
  return q * local;
}
}  // namespace

void WorldState::markBody(BodyEntry& b) {
  if (b.poseCheck || !b.body || b.parked) return;
  b.poseCheck = true;
  bodyChecks.push_back(&b);
}

// The simulation's own write of a body's pose is news to nothing it holds for the body (its
// shapes sit where they sat on it), so it is told only when other watched things lie below.
void WorldState::writePose(BodyEntry& b, Vec3 p, Quat q) {
  Transform& t = b.rb->transform();
  const unsigned own = (b.watching ? 1u : 0u) + static_cast<unsigned>(b.children.size());
  if (t.watchesHereAndBelow() == own)
    t.setPositionAndRotationUntold(p, q);
  else
    t.setPositionAndRotation(p, q);
  b.poseVersion = t.chainVersion();
}

void WorldState::syncPoses() {
  ++counts.poseSyncs;
  // In registration order, as Bullet's broadphase saw them before.
  std::sort(movedColliders.begin(), movedColliders.end(),
            [](const ColliderEntry* a, const ColliderEntry* b) { return a->order < b->order; });
  for (ColliderEntry* ep : movedColliders) {
    ColliderEntry& e = *ep;
    e.poseCheck = false;
    if (!e.object) continue;
    Transform& t = e.collider->transform();
    const uint64_t v = t.chainVersion();
    if (v == e.poseVersion) continue;
    e.poseVersion = v;
    if (t.lossyScale() != e.builtScale) {
      e.dirty = true;
      structureDirty = true;
      continue;
    }
    e.object->setWorldTransform(colliderPose(e));
    world.updateSingleAabb(e.object.get());
    // Static objects sit in the ray trees with their bounds as they were.
    if (!e.attached) rayTargets.invalidate();
    if (e.indexed) {
      ++e.indexMoves;
      staticMeshesDirty = true;
    }
  }
  movedColliders.clear();
  std::sort(bodyChecks.begin(), bodyChecks.end(),
            [](const BodyEntry* a, const BodyEntry* b) { return a->order < b->order; });
  std::vector<BodyEntry*> checks;
  checks.swap(bodyChecks);
  for (BodyEntry* bp : checks) {
    BodyEntry& b = *bp;
    b.poseCheck = false;
    // Nothing simulates a parked body: its pose is its transform's (moves go straight there).
    if (!b.body || b.parked) continue;
    bool moved = b.targetPosition || b.targetRotation;
    Rigidbody& rb = *b.rb;
    Transform& t = rb.transform();
    const uint64_t v = t.chainVersion();
    for (ColliderEntry* e : b.children) {
      // A write above the body may rescale every shape; one below it moves only its own.
      if (!e->poseCheck && v == b.poseVersion) continue;
      const bool below = e->poseCheck;
      e->poseCheck = false;
      if (e->collider->transform().lossyScale() != e->builtScale) {
        e->dirty = true;
        structureDirty = true;
      } else if (below && !samePlace(*e, placeOnBody(*e, t))) {
        // A collider moved on the body: rebuild the compound.
        b.dirty = true;
        structureDirty = true;
      }
    }
    if (!moved && v == b.poseVersion) continue;
    Vec3 p = b.targetPosition.value_or(t.position());
    Quat q = b.targetRotation.value_or(t.rotation()).normalized();
    b.targetPosition.reset();
    b.targetRotation.reset();
    b.movedToTarget = moved;
    // The transform takes the target too, so a rebuild later in this sync keeps the move.
    if (moved && !rb.isKinematic()) writePose(b, p, q);
    if (rb.isKinematic()) {
      // Only the pose: Bullet derives the velocity that pushes dynamic bodies from the move.
      b.body->setWorldTransform(bodyPose(b, p, q));
    } else {
      b.body->setCenterOfMassTransform(bodyPose(b, p, q));
      b.body->updateInertiaTensor();
    }
    world.updateSingleAabb(b.body.get());
    b.poseVersion = t.chainVersion();
  }
  checks.clear();
  if (bodyChecks.empty()) bodyChecks.swap(checks);  // keeps the capacity
}

void WorldState::beforeStep(float dt) {
  btVector3 g = toBt(owner.gravity());
  for (BodyEntry* bp : simulated) {
    BodyEntry& b = *bp;
    btRigidBody& body = *b.body;
    Rigidbody& rb = *b.rb;
    b.preStepVelocity = toVec(body.getLinearVelocity());
    b.preStepPose = body.getWorldTransform();
    if (rb.isKinematic()) continue;
    body.setGravity(rb.useGravity ? g : btVector3(0, 0, 0));
    body.setLinearVelocity(body.getLinearVelocity() *
                           (1.0f / (1.0f + std::max(rb.drag, 0.0f) * dt)));
    body.setAngularVelocity(body.getAngularVelocity() *
                            (1.0f / (1.0f + std::max(rb.angularDrag, 0.0f) * dt)));
  }
}

void WorldState::afterStep() {
  for (BodyEntry* bp : simulated) {
    BodyEntry& b = *bp;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    bool write = !rb.isKinematic() || b.movedToTarget;
    b.movedToTarget = false;
    if (!rb.isKinematic()) {
      Quat q = toQuat(body.getWorldTransform().getRotation());
      body.setAngularVelocity(
          toBt(withoutFrozenSpin(toVec(body.getAngularVelocity()), q, rb.constraints())));
    }
    if (!write) continue;
    const btTransform& tr = body.getWorldTransform();
    Quat q = toQuat(tr.getRotation()).normalized();
    writePose(b, toVec(tr.getOrigin()) - q * b.com, q);
  }
}

}  // namespace platform::detail
