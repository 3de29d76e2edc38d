#include "platform/physics/detail/world_state.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/detail/shape_builder.h"
#include "platform/physics/physics_world.h"

namespace platform::detail {

namespace {
btTransform colliderPose(const ColliderEntry& e) {
  const Transform& t = e.collider->transform();
  return btTransform(toBt(t.rotation()), toBt(t.transformPoint(e.center)));
}

btTransform bodyPose(const BodyEntry& b, Vec3 p, Quat q) {
  return btTransform(toBt(q), toBt(p + q * b.com));
}

bool hasAnyRotationFreeze(RigidbodyConstraints c) {
  return hasFlag(c, RigidbodyConstraints::FreezeRotationX) ||
         hasFlag(c, RigidbodyConstraints::FreezeRotationY) ||
         hasFlag(c, RigidbodyConstraints::FreezeRotationZ);
}

// From the local values on the way up, so that the same values give the same place exactly.
PlaceOnBody placeOnBody(const ColliderEntry& e, const Transform& body) {
  PlaceOnBody place{e.center, Quat::identity()};
  for (const Transform* t = &e.collider->transform(); t && t != &body; t = t->parent()) {
    place.position =
        t->localPosition() + t->localRotation() * scale(t->localScale(), place.position);
    place.rotation = t->localRotation() * place.rotation;
  }
  return place;
}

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

// Sum of the local versions from `t` up to the root; any write on the way changes it.
unsigned chainVersion(const Transform& t) {
  unsigned v = 0;
  for (const Transform* p = &t; p; p = p->parent()) v += p->version();
  return v;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  return state->pairAllowed(static_cast<const btCollisionObject*>(a->m_clientObject),
                            static_cast<const btCollisionObject*>(b->m_clientObject));
}

WorldState::WorldState(PhysicsWorld& o) : owner(o) {
  filter.state = this;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Each body gets its own gravity before a step (useGravity may change any time).
  world.setGravity(btVector3(0, 0, 0));
  // Static objects are refreshed only when their transform changes.
  world.setForceUpdateAllAabbs(false);
  contactModel.applyTo(dispatcher, world.getDispatchInfo());
}

WorldState::~WorldState() {
  // Constraints first: taking one out of the world touches both its bodies.
  for (auto& j : joints) {
    dropConstraint(*j);
    j->joint->entry_ = nullptr;
    j->joint->world_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->body.get());
    if (b->watching) b->rb->transform().unwatch();  // the map goes with this state
    b->rb->entry_ = nullptr;
    b->rb->world_ = nullptr;
  }
  for (auto& e : colliders) {
    if (e->object) world.removeCollisionObject(e->object.get());
    if (e->watching) e->collider->transform().unwatch();
    e->collider->entry_ = nullptr;
    e->collider->world_ = nullptr;
  }
}

void WorldState::watch(BodyEntry& b) {
  if (b.watching) return;
  b.watching = true;
  Transform& t = b.rb->transform();
  watched[&t].body = &b;
  t.watch(*this);
}

void WorldState::watch(ColliderEntry& e) {
  if (e.watching) return;
  e.watching = true;
  Transform& t = e.collider->transform();
  watched[&t].colliders.push_back(&e);
  t.watch(*this);
}

void WorldState::unwatch(BodyEntry& b) {
  if (!b.watching) return;
  b.watching = false;
  Transform& t = b.rb->transform();
  t.unwatch();
  auto it = watched.find(&t);
  if (it != watched.end() && it->second.body == &b) it->second.body = nullptr;
  if (!t.watched()) {
    watched.erase(&t);
    std::erase(movedTransforms, &t);
  }
}

void WorldState::unwatch(ColliderEntry& e) {
  if (!e.watching) return;
  e.watching = false;
  Transform& t = e.collider->transform();
  t.unwatch();
  if (auto it = watched.find(&t); it != watched.end()) std::erase(it->second.colliders, &e);
  if (!t.watched()) {
    watched.erase(&t);
    std::erase(movedTransforms, &t);
  }
  forgetCheck(e);
}

void WorldState::forgetCheck(ColliderEntry& e) {
  if (!e.poseCheck) return;
  e.poseCheck = false;
  std::erase(movedColliders, &e);
}

// What moved is marked at once: the next sync looks at those entries only.
void WorldState::transformMoved(Transform& t) {
  movedTransforms.push_back(&t);
  auto it = watched.find(&t);
  if (it == watched.end()) return;
  if (BodyEntry* b = it->second.body) markBody(*b);
  for (ColliderEntry* e : it->second.colliders) {
    if (e->object) {
      if (!e->poseCheck) movedColliders.push_back(e);
      e->poseCheck = true;
    } else if (e->inCompound) {
      e->poseCheck = true;
      markBody(*e->inCompound);
    }
  }
}

void WorldState::clearMoves() {
  for (Transform* t : movedTransforms) t->clearMoved();
  movedTransforms.clear();
}

void WorldState::transformReparented(Transform&) {
  // Its colliders may belong to another body now.
  structureDirty = true;
}

ColliderEntry* WorldState::entryOf(const Collider& c) const {
  return c.world_ == &owner ? c.entry_ : nullptr;
}

BodyEntry* WorldState::bodyFor(const Collider& c) const {
  // Runs for every wheel every step: compare type tables instead of casting and collecting.
  const TypeInfo& body = Rigidbody::staticType();
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (&comp->type() == &body) {
        auto* rb = static_cast<Rigidbody*>(comp.get());
        if (rb->entry_ && rb->world_ == &owner) return rb->entry_;
      }
  return nullptr;
}

Collider* WorldState::colliderOf(const btCollisionObject* object, int childIndex) const {
  auto* px = object ? static_cast<const Proxy*>(object->getUserPointer()) : nullptr;
  if (!px) return nullptr;
  if (px->collider) return px->collider->collider;
  const auto& kids = px->body->children;
  if (childIndex >= 0 && childIndex < static_cast<int>(kids.size()))
    return kids[childIndex]->collider;
  return kids.size() == 1 ? kids[0]->collider : nullptr;
}

Vec3 WorldState::preStepVelocity(const btCollisionObject* object) const {
  auto* px = object ? static_cast<const Proxy*>(object->getUserPointer()) : nullptr;
  if (!px) return {};
  if (px->body) return px->body->preStepVelocity;
  return px->collider->attached ? px->collider->attached->preStepVelocity : Vec3{};
}

bool WorldState::pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
  struct Side {
    const BodyEntry* body = nullptr;
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;
  };
  auto sideOf = [](const btCollisionObject* o, Side& s) {
    auto* px = o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr;
    if (!px) return false;
    if (px->body) {
      s = {px->body, px->body->rb->gameObject().layer(), false, !px->body->rb->isKinematic()};
    } else {
      const Collider& c = *px->collider->collider;
      s = {px->collider->attached, c.layer(), c.isTrigger(), false};
    }
    return true;
  };
  Side sa, sb;
  if (!sideOf(a, sa) || !sideOf(b, sb)) return false;
  // Only pairs with a body in them produce anything; a body's parts never meet each other.
  if (!sa.body && !sb.body) return false;
  if (sa.body == sb.body) return false;
  if (sa.body && sb.body && !ignoredPairs.empty() && ignored(*sa.body->rb, *sb.body->rb))
    return false;
  if (sa.trigger && sb.trigger) return false;
  if (!sa.trigger && !sb.trigger && !sa.dynamic && !sb.dynamic) return false;
  return owner.layers().collides(sa.layer, sb.layer);
}

void WorldState::sync() {
  syncStructure();
  if (centresPending) moveCentres();
  // Queries come in runs (a bike's two wheels, a rider's probes) with nothing moved between,
  // and most writes move nothing simulated (cameras, visual parts, parked ragdoll bones).
  // Cleared all together, as watching asks; later writes are told afresh.
  clearMoves();
  if (!bodyChecks.empty() || !movedColliders.empty()) {
    syncPoses();
    if (structureDirty) syncStructure();
  }
  if (jointsDirty) syncJoints();
}

void WorldState::syncStructure() {
  if (!structureDirty) return;
  structureDirty = false;
  centresPending = false;  // the body pass below moves them
  ++counts.structureSyncs;
  for (auto& ep : colliders) {
    ColliderEntry& e = *ep;
    BodyEntry* body = bodyFor(*e.collider);
    BodyEntry* owner = body && !e.collider->isTrigger() ? body : nullptr;
    if (owner != e.owner) {
      if (e.owner) e.owner->dirty = true;
      if (owner) owner->dirty = true;
      e.owner = owner;
      e.dirty = true;
    }
    e.attached = body;
    if (e.builtAttached != body && !owner) e.dirty = true;
    if (e.dirty) buildCollider(e);
  }
  for (auto& b : bodies) {
    if (b->dirty)
      buildBody(*b);
    else if (b->comMoved)
      moveCentreOfMass(*b);
  }
  simulated.clear();
  for (auto& b : bodies)
    if (b->body && !b->parked) simulated.push_back(b.get());
}

void WorldState::detachShape(ColliderEntry& e) {
  if (!e.inCompound) return;
  BodyEntry& b = *e.inCompound;
  if (b.compound && e.shape) b.compound->removeChildShape(e.shape.get());
  std::erase(b.children, &e);
  b.dirty = true;
  structureDirty = true;
  e.inCompound = nullptr;
}

void WorldState::dropOwnObject(ColliderEntry& e) {
  if (e.indexed) {
    e.indexed = false;
    staticMeshesDirty = true;
  }
  if (!e.object) return;
  world.removeCollisionObject(e.object.get());
  e.object.reset();
}

void WorldState::buildCollider(ColliderEntry& e) {
  ++counts.shapeBuilds;
  forgetCheck(e);  // placed where it is now
  detachShape(e);
  dropOwnObject(e);
  Collider& c = *e.collider;
  Transform& t = c.transform();
  ColliderShape desc = c.shape();
  e.builtShape = desc;
  e.builtTrigger = c.isTrigger();
  e.builtMaterial = c.material();
  BuiltShape built = buildShape(desc, t.lossyScale(), e.owner == nullptr);
  e.shape = std::move(built.shape);
  e.mesh = std::move(built.mesh);
  e.volume = built.volume;
  e.center = desc.center;
  e.builtScale = t.lossyScale();
  e.builtAttached = e.attached;
  e.dirty = false;
  // Without a shape (a wheel) there is nothing to place.
  if (e.shape)
    watch(e);
  else
    unwatch(e);
  if (!e.shape) return;
  if (e.owner) {
    e.owner->dirty = true;
    return;
  }
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(e.shape.get());
  e.proxy = {nullptr, &e};
  obj->setUserPointer(&e.proxy);
  int flags = obj->getCollisionFlags();
  if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |=
      e.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  obj->setCollisionFlags(flags);
  obj->setFriction(c.friction());
  obj->setRestitution(c.bounciness());
  obj->setWorldTransform(colliderPose(e));
  obj->setActivationState(c.isTrigger() || e.attached ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  world.addCollisionObject(obj.get());
  e.object = std::move(obj);
  e.poseVersion = chainVersion(t);
  if (e.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) staticMeshesDirty = true;
}

namespace {
// A static mesh that keeps moving is left to Bullet's own trees rather than re-indexed each time.
constexpr int kMaxIndexMoves = 8;
}  // namespace

StaticMeshIndex& WorldState::staticIndex() {
  if (!staticMeshesDirty) return staticMeshes;
  staticMeshesDirty = false;
  staticMeshes.clear();
  for (auto& ep : colliders) {
    ColliderEntry& e = *ep;
    e.indexed = e.object && e.shape && !e.attached && !e.collider->isTrigger() &&
                e.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
                e.indexMoves <= kMaxIndexMoves;
    if (e.indexed)
      staticMeshes.add(e, *e.object, static_cast<const btBvhTriangleMeshShape&>(*e.shape));
  }
  staticMeshes.build();
  return staticMeshes;
}

void WorldState::placeBody(BodyEntry& b) {
  Transform& t = b.rb->transform();
  b.body->setCenterOfMassTransform(bodyPose(b, t.position(), t.rotation()));
  b.body->updateInertiaTensor();
  b.poseVersion = chainVersion(t);
}

void WorldState::buildBody(BodyEntry& b) {
  ++counts.bodyBuilds;
  Rigidbody& rb = *b.rb;
  Transform& t = rb.transform();
  if (b.inWorld) {
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }
  b.children.clear();
  for (auto& e : colliders)
    if (e->owner == &b && e->shape) b.children.push_back(e.get());

  Vec3 p = t.position();
  Quat q = t.rotation(), qi = q.inverse();
  std::vector<btTransform> local;
  Vec3 weighted;
  float volume = 0;
  PhysicsMaterial material{0, 0};
  for (ColliderEntry* c : b.children) {
    Transform& ct = c->collider->transform();
    Vec3 lp = qi * (ct.transformPoint(c->center) - p);
    local.emplace_back(toBt(qi * ct.rotation()), toBt(lp));
    weighted += lp * c->volume;
    volume += c->volume;
    material.friction += c->collider->friction();
    material.bounciness += c->collider->bounciness();
  }
  size_t n = b.children.size();
  if (n > 0) {
    material.friction /= static_cast<float>(n);
    material.bounciness /= static_cast<float>(n);
  } else {
    material = {};
  }
  b.autoCom = volume > 0 ? weighted / volume : Vec3{};
  b.com = rb.comSet_ ? rb.com_ : b.autoCom;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) {
    btTransform tr = local[i];
    tr.setOrigin(tr.getOrigin() - toBt(b.com));
    compound->addChildShape(tr, b.children[i]->shape.get());
    b.children[i]->childIndex = static_cast<int>(i);
    b.children[i]->inCompound = &b;
    b.children[i]->place = placeOnBody(*b.children[i], t);
    b.children[i]->poseCheck = false;
  }
  if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
  btCollisionShape* shape = n ? static_cast<btCollisionShape*>(compound.get()) : b.empty.get();

  bool kinematic = rb.isKinematic_;
  float mass = kinematic ? 0.0f : std::max(rb.mass_, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (!kinematic) {
    // Bullet takes a compound's inertia from its bounding box: exact for one centred box.
    if (n)
      compound->calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.1f * mass);
    // A zero principal inertia locks that local axis: forces and contacts cannot turn it.
    RigidbodyConstraints c = rb.constraints_;
    if (hasFlag(c, RigidbodyConstraints::FreezeRotationX)) inertia.setX(0);
    if (hasFlag(c, RigidbodyConstraints::FreezeRotationY)) inertia.setY(0);
    if (hasFlag(c, RigidbodyConstraints::FreezeRotationZ)) inertia.setZ(0);
  }
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.proxy = {&b, nullptr};
    b.body->setUserPointer(&b.proxy);
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  b.compound = std::move(compound);
  btRigidBody& body = *b.body;
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  // Bullet's implicit gyroscopic step reads a frozen axis as zero inertia: its Newton solve goes
  // near-singular and kicks that axis by up to tens of rad/s a step. With an axis locked the term
  // has no effect on the free axes anyway (its only component is about the locked one).
  int bodyFlags = body.getFlags() | BT_DISABLE_WORLD_GRAVITY;
  if (hasAnyRotationFreeze(rb.constraints_))
    bodyFlags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  else
    bodyFlags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  body.setFlags(bodyFlags);
  body.setGravity(btVector3(0, 0, 0));
  body.setActivationState(DISABLE_DEACTIVATION);
  body.setDamping(0, 0);
  body.setFriction(material.friction);
  body.setRestitution(material.bounciness);
  RigidbodyConstraints c = rb.constraints_;
  const btVector3 free(hasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                       hasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                       hasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
  body.setLinearFactor(free);
  // Bullet's factor stops forces and impulses along a frozen axis but integrates the velocity the
  // body already has: a freeze takes that velocity too.
  body.setLinearVelocity(body.getLinearVelocity() * free);
  // Bullet's own swept-sphere CCD skips compound shapes (every body here), and would sweep
  // from the centre of mass, which a moved centre puts outside the colliders: sweepFastBodies
  // casts the shapes themselves instead.
  body.setCcdMotionThreshold(0);
  updateSweepBounds(b);
  placeBody(b);
  if (b.fresh) {
    b.fresh = false;
    if (!kinematic) {
      body.setLinearVelocity(toBt(rb.velocity_) * free);
      body.setAngularVelocity(toBt(rb.angularVelocity_));
    }
  }
  b.parked = kinematic && n == 0;
  if (b.parked) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    if (b.targetPosition) t.setPosition(*b.targetPosition);
    if (b.targetRotation) t.setRotation(*b.targetRotation);
    b.targetPosition.reset();
    b.targetRotation.reset();
  } else {
    world.addRigidBody(&body);
  }
  b.inWorld = !b.parked;
  // A parked body's moves matter to nothing simulated: its writes (a ragdoll's animated bones)
  // are not watched.
  if (b.parked)
    unwatch(b);
  else
    watch(b);
  if (b.targetPosition || b.targetRotation) markBody(b);
  ++b.generation;
  if (!joints.empty()) jointsDirty = true;
  b.dirty = false;
  b.comMoved = false;
}

void WorldState::updateSweepBounds(BodyEntry& b) {
  b.sweepThreshold = 0;
  b.reach = 0;
  if (b.children.empty() || !b.compound) return;
  btVector3 lo, hi;
  b.compound->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  b.sweepThreshold = std::max(std::min({half.x(), half.y(), half.z()}), 0.01f) * 0.5f;
  for (int i = 0; i < 8; ++i) {
    btVector3 corner(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    b.reach = std::max(b.reach, static_cast<float>(corner.length()));
  }
}

// Controllers move the centre of mass as a bike leaves and meets the ground, up to twice a step.
// The shapes, mass and inertia stay (the inertia is the colliders' own, wherever the centre is),
// so the compound's children are shifted in place: a rebuild would take the body out of the world
// and remake its pairs and their algorithms each time. The contacts the body holds are stored in
// the old centre's frame and would now read as deep in the ground, so they go, as a rebuild
// drops them; the next step finds them again.
void WorldState::moveCentreOfMass(BodyEntry& b) {
  b.comMoved = false;
  if (!b.body) return;
  const Rigidbody& rb = *b.rb;
  Vec3 com = rb.comSet_ ? rb.com_ : b.autoCom;
  if (com == b.com) return;
  ++counts.centreMoves;
  btVector3 shift = toBt(com - b.com);
  b.com = com;
  if (b.compound) {
    int n = b.compound->getNumChildShapes();
    for (int i = 0; i < n; ++i) {
      btTransform tr = b.compound->getChildTransform(i);
      tr.setOrigin(tr.getOrigin() - shift);
      b.compound->updateChildTransform(i, tr, i == n - 1);
    }
  }
  updateSweepBounds(b);
  placeBody(b);
  ++b.generation;
  if (b.activeJoints > 0) jointsDirty = true;
  if (!b.inWorld) return;
  world.updateSingleAabb(b.body.get());
  forgetContacts(*b.body);
}

void WorldState::forgetContacts(const btCollisionObject& object) {
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getBody0() == &object || m->getBody1() == &object) m->clearManifold();
  }
}

void WorldState::moveCentres() {
  centresPending = false;
  for (auto& b : bodies)
    if (b->comMoved && !b->dirty) moveCentreOfMass(*b);
}

// The shape, its kind (trigger or solid) or a mesh changed: rebuild. A new material is set on
// what holds it (Bullet takes it into the contacts it holds at their next update).
void WorldState::colliderChanged(ColliderEntry& e) {
  const Collider& c = *e.collider;
  const ColliderShape desc = c.shape();
  const bool mesh =
      desc.kind == ColliderShape::Kind::Mesh || desc.kind == ColliderShape::Kind::ConvexMesh;
  if (e.dirty || mesh || !(desc == e.builtShape) || c.isTrigger() != e.builtTrigger) {
    e.dirty = true;
    structureDirty = true;
    return;
  }
  if (c.material() != e.builtMaterial) applyMaterial(e);
}

void WorldState::applyMaterial(ColliderEntry& e) {
  const Collider& c = *e.collider;
  e.builtMaterial = c.material();
  if (e.object) {
    e.object->setFriction(c.friction());
    e.object->setRestitution(c.bounciness());
    return;
  }
  BodyEntry* b = e.inCompound;
  if (!b || !b->body || b->dirty || b->children.empty()) return;
  // The body's material is its colliders' mean, as a build makes it.
  PhysicsMaterial mean{0, 0};
  for (const ColliderEntry* child : b->children) {
    mean.friction += child->collider->friction();
    mean.bounciness += child->collider->bounciness();
  }
  const float n = static_cast<float>(b->children.size());
  b->body->setFriction(mean.friction / n);
  b->body->setRestitution(mean.bounciness / n);
}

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
  b.poseVersion = chainVersion(t);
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
    unsigned v = chainVersion(t);
    if (v == e.poseVersion) continue;
    e.poseVersion = v;
    if (t.lossyScale() != e.builtScale) {
      e.dirty = true;
      structureDirty = true;
      continue;
    }
    e.object->setWorldTransform(colliderPose(e));
    world.updateSingleAabb(e.object.get());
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
    const unsigned v = chainVersion(t);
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
    b.poseVersion = chainVersion(t);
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

void WorldState::updateSprungMasses() {
  for (auto& b : bodies) b->wheelCount = 0;
  struct Group {
    BodyEntry* body;
    std::vector<WheelCollider*> wheels;
  };
  std::vector<Group> groups;
  for (WheelCollider* w : wheels) {
    w->setSprungMass(0, 1);
    if (!w->isActiveAndEnabled()) continue;
    BodyEntry* b = bodyFor(*w);
    if (!b || !b->body) continue;
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.body == b; });
    if (it == groups.end()) {
      groups.push_back({b, {}});
      it = groups.end() - 1;
    }
    it->wheels.push_back(w);
    ++b->wheelCount;
  }
  // Least-norm split of the weight whose moment about the centre of mass along the body's
  // forward axis is zero: the lever rule for two wheels.
  for (Group& g : groups) {
    Rigidbody& rb = *g.body->rb;
    float m = rb.isKinematic() ? 0.0f : rb.mass();
    size_t n = g.wheels.size();
    Vec3 com = toVec(g.body->body->getCenterOfMassPosition());
    Vec3 fwd = rb.transform().forward();
    std::vector<float> z(n);
    float mean = 0;
    for (size_t i = 0; i < n; ++i) {
      WheelCollider& w = *g.wheels[i];
      z[i] = dot(w.transform().transformPoint(w.center) - com, fwd);
      mean += z[i] / static_cast<float>(n);
    }
    float spread = 0;
    for (float zi : z) spread += (zi - mean) * (zi - mean);
    float lambda = spread > 1e-8f ? -m * mean / spread : 0.0f;
    std::vector<float> share(n);
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
      share[i] = std::max(m / static_cast<float>(n) + lambda * (z[i] - mean), 0.0f);
      total += share[i];
    }
    for (size_t i = 0; i < n; ++i)
      g.wheels[i]->setSprungMass(total > 0 ? share[i] * m / total : 0.0f, static_cast<int>(n));
  }
}

void WorldState::runWheels(float dt) {
  updateSprungMasses();
  // Wheels may not be added or removed while they run: copy the list.
  std::vector<Handle<WheelCollider>> list(wheels.begin(), wheels.end());
  for (auto& h : list)
    if (WheelCollider* w = h.get(); w && w->isActiveAndEnabled()) w->simulate(owner, dt);
}

namespace {
// The nearest surface a shape moving from `from` to `to` runs into, among static and kinematic
// objects it may collide with; surfaces it slides along or leaves are ignored.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const WorldState& state;
  const btCollisionObject* me;
  btVector3 motion;
  btScalar approach;  // least motion into a surface that counts

  SweepCallback(const WorldState& s, const btCollisionObject* m, const btTransform& from,
                const btTransform& to, btScalar minApproach)
      : ClosestConvexResultCallback(from.getOrigin(), to.getOrigin()),
        state(s),
        me(m),
        motion(to.getOrigin() - from.getOrigin()),
        approach(minApproach) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == me || !other->hasContactResponse()) return false;
    // Static meshes are swept through the index.
    if (auto* px = static_cast<const Proxy*>(other->getUserPointer());
        px && px->collider && px->collider->indexed)
      return false;
    if (auto* rb = btRigidBody::upcast(other); rb && !rb->isStaticOrKinematicObject()) return false;
    return state.pairAllowed(me, other);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(motion) > -approach) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};

// Bullet's per-triangle sweep, fed from the index and reporting as a mesh sweep would.
struct TriangleSweep : btTriangleConvexcastCallback {
  btCollisionWorld::ConvexResultCallback& result;
  const btCollisionObject* object = nullptr;

  TriangleSweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                btCollisionWorld::ConvexResultCallback& r)
      : btTriangleConvexcastCallback(&shape, from, to, btTransform::getIdentity(), 0), result(r) {}
  btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int part,
                     int index) override {
    if (fraction > result.m_closestHitFraction) return fraction;
    btCollisionWorld::LocalShapeInfo info{part, index};
    btCollisionWorld::LocalConvexResult r(object, &info, normal, point, fraction);
    return result.addSingleResult(r, true);
  }
};

// How far the shape reaches from its origin along `n`.
btScalar support(const btConvexShape& shape, const btMatrix3x3& basis, const btVector3& n) {
  const btVector3 local = n * basis;
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    return h.x() * std::fabs(local.x()) + h.y() * std::fabs(local.y()) +
           h.z() * std::fabs(local.z());
  }
  return shape.localGetSupportingVertex(local).dot(local);
}
}  // namespace

// Candidate triangles come from the cells under the sweep; a triangle whose plane the swept
// shape cannot reach is skipped before Bullet's iterative time of impact. A bike riding along
// the road sweeps over its triangles, parallel to them and well above; only walls and the
// surface it drops onto are cast against.
void WorldState::sweepStaticMeshes(StaticMeshIndex& index, const btConvexShape& shape,
                                   const btTransform& from, const btTransform& to,
                                   const btCollisionObject& body,
                                   btCollisionWorld::ConvexResultCallback& result) {
  if (index.empty()) return;
  const auto& meshes = index.meshes();
  meshAccepted.assign(meshes.size(), 0);
  for (size_t i = 0; i < meshes.size(); ++i)
    meshAccepted[i] =
        pairAllowed(&body, meshes[i].object) && meshes[i].object->hasContactResponse();
  // Rotation moves a point by at most the angle times its distance from the shape's origin.
  btVector3 centre;
  btScalar radius;
  shape.getBoundingSphere(centre, radius);
  const btScalar turn =
      from.getRotation().angleShortestPath(to.getRotation()) * (centre.length() + radius);
  // Room for Bullet's own tolerances and the shape's margin rounding.
  const btScalar slack = 0.01f;
  btVector3 lo, hi;
  shape.getAabb(from, lo, hi);
  const btVector3 move = to.getOrigin() - from.getOrigin();
  btVector3 boxLo = lo, boxHi = hi;
  boxLo.setMin(lo + move);
  boxHi.setMax(hi + move);
  const btVector3 pad(turn + slack, turn + slack, turn + slack);
  boxLo -= pad;
  boxHi += pad;

  TriangleSweep sweep(shape, from, to, result);
  index.inBox(boxLo, boxHi, [&](const StaticMeshIndex::Triangle& t) {
    if (!meshAccepted[t.mesh]) return;
    const btVector3& n = t.normal;
    if (!n.isZero()) {
      // The shape's extent along the plane normal over the motion.
      const btScalar c0 = from.getOrigin().dot(n), c1 = to.getOrigin().dot(n);
      auto reach = [&](const btVector3& dir) {
        btScalar s0 = support(shape, from.getBasis(), dir), s1 = support(shape, to.getBasis(), dir);
        return std::fmax(std::fmax(s0, s1), (s0 + s1 + turn) * 0.5f);
      };
      const btScalar margin = meshes[t.mesh].margin + slack;
      if (t.plane > std::fmax(c0, c1) + reach(n) + margin) return;
      if (t.plane < std::fmin(c0, c1) - reach(-n) - margin) return;
    }
    sweep.object = meshes[t.mesh].object;
    sweep.m_triangleCollisionMargin = meshes[t.mesh].margin;
    sweep.m_hitFraction = result.m_closestHitFraction;
    const btVector3* corner = index.corners(t);
    btVector3 v[3] = {corner[0], corner[1], corner[2]};
    sweep.processTriangle(v, 0, t.index);
  });
}

WorldState::PathHit WorldState::sweepBody(BodyEntry& b, StaticMeshIndex& index,
                                          const btTransform& from, const btTransform& to) {
  PathHit first;
  btRigidBody& body = *b.body;
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
    const btCollisionShape* shape = b.compound->getChildShape(i);
    if (!shape->isConvex()) continue;
    const btTransform& local = b.compound->getChildTransform(i);
    btTransform a = from * local, c = to * local;
    SweepCallback cb(*this, &body, a, c, b.sweepThreshold * 0.5f);
    world.convexSweepTest(static_cast<const btConvexShape*>(shape), a, c, cb);
    sweepStaticMeshes(index, *static_cast<const btConvexShape*>(shape), a, c, body, cb);
    if (cb.hasHit() && cb.m_closestHitFraction < first.fraction) {
      first.fraction = cb.m_closestHitFraction;
      first.normal = cb.m_hitNormalWorld;
      first.object = cb.m_hitCollisionObject;
    }
  }
  return first;
}

namespace {
// The impact: the approach speed into the surface is lost, or reversed by the pair's bounciness.
void stopAgainst(btRigidBody& body, const btVector3& normal, const btCollisionObject& surface) {
  btVector3 v = body.getLinearVelocity();
  btScalar into = v.dot(normal);
  if (into >= 0) return;
  btScalar e = body.getRestitution() * surface.getRestitution();
  body.setLinearVelocity(v - normal * (into * (1 + e)));
}
}  // namespace

void WorldState::sweepFastBodies() {
  // First, so every static mesh is either in the index or left to Bullet's sweep below.
  StaticMeshIndex& index = staticIndex();
  for (BodyEntry* bp : simulated) {
    BodyEntry& b = *bp;
    if (!b.body || !b.inWorld || !b.compound || b.rb->isKinematic() || b.sweepThreshold <= 0)
      continue;
    btRigidBody& body = *b.body;
    const btTransform from = b.preStepPose, to = body.getWorldTransform();
    btQuaternion q0 = from.getRotation(), q1 = to.getRotation();
    float turn = q0.angleShortestPath(q1);
    float moved = (to.getOrigin() - from.getOrigin()).length() + turn * b.reach;
    // Slower bodies cannot cross more than a quarter of their thinnest side: the discrete
    // contacts hold them. A jointed body is only swept when it could pass right through a
    // surface: put back on its own, it leaves the joint behind (a limb landing under a falling
    // body would be lifted out of it every step).
    const bool jointed = b.activeJoints > 0;
    if (moved <= (jointed ? 3 * b.sweepThreshold : b.sweepThreshold)) continue;
    const PathHit hit = sweepBody(b, index, from, to);
    if (!hit.object) continue;
    // Stop a hair short of the surface, where the next step's contacts take over; a jointed
    // body at it, so that they hold it against the pull of its joints.
    const btVector3 path = to.getOrigin() - from.getOrigin();
    const float length = path.length();
    const float back = length > 0 && !jointed ? 0.002f / length : 0.0f;
    const float t = std::clamp(static_cast<float>(hit.fraction) - back, 0.0f, 1.0f);
    btTransform at(q0.slerp(q1, t), from.getOrigin().lerp(to.getOrigin(), t));
    stopAgainst(body, hit.normal, *hit.object);
    // On its own, the turn stops with the move and so does the spin that it did not make; the
    // rest of the path, less its part into the surface, slides along it as far as the next
    // surface. Without these a body that touched a wall at the start of its step lost the whole
    // step, falling or driven along the wall included, kept the spin that ran it into the wall
    // again, and was held in the air with its speed growing under its forces (towards 290 m/s).
    // A jointed body stays where its joints and contacts hold it.
    if (!jointed) {
      body.setAngularVelocity(body.getAngularVelocity() * t);
      btVector3 rest = path * (1 - t);
      rest -= hit.normal * std::min(rest.dot(hit.normal), btScalar(0));
      const float restLength = rest.length();
      if (restLength > 0.001f) {
        const btTransform slideTo(at.getRotation(), at.getOrigin() + rest);
        const PathHit next = sweepBody(b, index, at, slideTo);
        float s = 1;
        if (next.object) {
          s = std::clamp(static_cast<float>(next.fraction) - 0.002f / restLength, 0.0f, 1.0f);
          stopAgainst(body, next.normal, *next.object);
        }
        at.setOrigin(at.getOrigin() + rest * s);
      }
    }
    body.setCenterOfMassTransform(at);
    world.updateSingleAabb(&body);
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

namespace {
// Bullet casts rays at convex shapes iteratively, with an error that grows with the shape's size
// (millimetres on a kilometre box). Boxes and spheres get an exact test instead. Returns false
// on a miss or when the ray starts inside (a ray does not hit what it starts in).
bool exactRay(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
              const btVector3& to, btScalar& fraction, btVector3& normal) {
  btTransform inv = pose.inverse();
  btVector3 o = inv * from;
  btVector3 d = inv.getBasis() * (to - from);
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (std::fabs(o[i]) > h[i]) return false;
        continue;
      }
      btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      if (t1 > tmin) {
        tmin = t1;
        axis = i;
      }
      tmax = std::min(tmax, t2);
    }
    if (axis < 0 || tmin > tmax || tmin < 0 || tmin > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    fraction = tmin;
    normal = pose.getBasis() * n;
    return true;
  }
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
    btScalar a = d.dot(d), b = 2 * o.dot(d), c = o.dot(o) - r * r;
    btScalar disc = b * b - 4 * a * c;
    if (a <= 0 || c < 0 || disc < 0) return false;
    btScalar t = (-b - std::sqrt(disc)) / (2 * a);
    if (t < 0 || t > 1) return false;
    fraction = t;
    normal = pose.getBasis() * (o + d * t).normalized();
    return true;
  }
  return false;
}

bool isExactShape(const btCollisionShape* s) {
  return s->getShapeType() == BOX_SHAPE_PROXYTYPE || s->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

// Walks the objects whose bounds the ray crosses and tests each collider's own shape.
struct RayCallback : btCollisionWorld::RayResultCallback, btBroadphaseRayCallback {
  const WorldState& state;
  uint32_t mask;
  bool triggers;
  const BodyEntry* ignore;
  btTransform from, to;
  Collider* current = nullptr;
  Collider* collider = nullptr;
  btVector3 normal;

  RayCallback(const WorldState& s, uint32_t m, bool t, const BodyEntry* i, btVector3 f, btVector3 e)
      : state(s), mask(m), triggers(t), ignore(i) {
    from.setIdentity();
    from.setOrigin(f);
    to.setIdentity();
    to.setOrigin(e);
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btVector3 dir = (e - f).normalized();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(e - f);
  }
  bool accepts(const Collider& c) const {
    if (c.isTrigger() && !triggers) return false;
    int layer = c.layer();
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* px = static_cast<const Proxy*>(object->getUserPointer());
    if (!px) return true;
    if (px->collider) {
      // Static meshes are tested through the index.
      if (px->collider->indexed) return true;
      if (ignore && px->collider->attached == ignore) return true;
      test(object, object->getCollisionShape(), object->getWorldTransform(),
           px->collider->collider);
      return true;
    }
    if (px->body == ignore || !px->body->compound) return true;
    const btCompoundShape& compound = *px->body->compound;
    const auto& kids = px->body->children;
    for (int i = 0; i < compound.getNumChildShapes() && i < static_cast<int>(kids.size()); ++i)
      test(object, compound.getChildShape(i),
           object->getWorldTransform() * compound.getChildTransform(i), kids[i]->collider);
    return true;
  }
  void test(btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose,
            Collider* c) {
    if (!accepts(*c)) return;
    if (isExactShape(shape)) {
      btScalar fraction;
      btVector3 n;
      if (exactRay(*shape, pose, from.getOrigin(), to.getOrigin(), fraction, n) &&
          fraction < m_closestHitFraction) {
        collider = c;
        m_closestHitFraction = fraction;
        m_collisionObject = object;
        normal = n;
      }
      return;
    }
    current = c;
    btCollisionWorld::rayTestSingle(from, to, object, shape, pose, *this);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    collider = current;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// Bullet's triangle test for triangles from the index, reporting into the query's result.
struct TriangleRay : btTriangleRaycastCallback {
  RayCallback& result;
  Collider* collider = nullptr;
  const btCollisionObject* object = nullptr;

  TriangleRay(const btVector3& from, const btVector3& to, RayCallback& r)
      : btTriangleRaycastCallback(from, to, r.m_flags), result(r) {
    m_hitFraction = r.m_closestHitFraction;
  }
  btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override {
    result.collider = collider;
    result.m_closestHitFraction = fraction;
    result.m_collisionObject = object;
    result.normal = normal;
    return fraction;
  }
};

constexpr float kFarthestRay = 1e4f;
constexpr float kEndTolerance = 1e-4f;
// Rounding between our unit plane and Bullet's own cross product, at kilometre coordinates.
constexpr btScalar kPlaneTolerance = 1e-3f;
constexpr btScalar kFractionTolerance = 1e-5f;
}  // namespace

bool WorldState::rayTest(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                         uint32_t mask, bool hitTriggers, const BodyEntry* ignore) {
  Vec3 dir = direction.normalized();
  if (dir == Vec3{} || !(maxDistance >= 0)) return false;
  float length = std::min(maxDistance, kFarthestRay);
  // Cast a little past the end so a surface exactly at maxDistance is found.
  float cast = length + std::max(10 * kEndTolerance, length * 1e-5f);
  btVector3 from = toBt(origin), to = toBt(origin + dir * cast);
  StaticMeshIndex& index = staticIndex();
  RayCallback cb(*this, mask, hitTriggers, ignore, from, to);
  world.getBroadphase()->rayTest(from, to, cb);
  if (!index.empty()) {
    const auto& meshes = index.meshes();
    meshAccepted.resize(meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i)
      meshAccepted[i] = cb.accepts(*meshes[i].entry->collider);
    TriangleRay triangles(from, to, cb);
    index.alongSegment(from, to, [&](const StaticMeshIndex::Triangle& t) {
      // Both ends clearly on one side of the plane: Bullet's test would stop at the same check.
      const btScalar a = from.dot(t.normal) - t.plane, b = to.dot(t.normal) - t.plane;
      if ((a > kPlaneTolerance && b > kPlaneTolerance) ||
          (a < -kPlaneTolerance && b < -kPlaneTolerance) || !meshAccepted[t.mesh])
        return triangles.m_hitFraction;
      // A clean crossing beyond the nearest hit so far, or outside the triangle's bounds, misses
      // it (Bullet's edge tolerance is a ten-thousandth of the triangle's size).
      if ((a > kPlaneTolerance && b < -kPlaneTolerance) ||
          (a < -kPlaneTolerance && b > kPlaneTolerance)) {
        const btScalar f = a / (a - b);
        if (f > triangles.m_hitFraction + kFractionTolerance) return triangles.m_hitFraction;
        const btVector3 p = from.lerp(to, f);
        const btVector3 size = t.hi - t.lo;
        const btScalar slack = kPlaneTolerance + 1e-3f * size[size.maxAxis()];
        if (p.x() < t.lo.x() - slack || p.y() < t.lo.y() - slack || p.z() < t.lo.z() - slack ||
            p.x() > t.hi.x() + slack || p.y() > t.hi.y() + slack || p.z() > t.hi.z() + slack)
          return triangles.m_hitFraction;
      }
      triangles.collider = meshes[t.mesh].entry->collider;
      triangles.object = meshes[t.mesh].object;
      const btVector3* corner = index.corners(t);
      btVector3 v[3] = {corner[0], corner[1], corner[2]};
      triangles.processTriangle(v, 0, t.index);
      return triangles.m_hitFraction;
    });
  }
  if (!cb.collider) return false;
  float distance = cb.m_closestHitFraction * cast;
  if (distance > length + kEndTolerance) return false;
  Collider* c = cb.collider;
  hit.collider = c;
  hit.object = &c->gameObject();
  hit.topObject = &c->transform().root().gameObject();
  BodyEntry* body = bodyFor(*c);
  hit.rigidbody = body ? body->rb : nullptr;
  hit.distance = std::min(distance, length);
  hit.point = origin + dir * hit.distance;
  hit.normal = toVec(cb.normal).normalized();
  return true;
}

}  // namespace platform::detail

namespace platform::detail {

void WorldState::removeCollider(Collider& c) {
  auto it = std::find_if(colliders.begin(), colliders.end(),
                         [&](const auto& e) { return e->collider == &c; });
  if (it == colliders.end()) return;
  ColliderEntry& e = **it;
  detachShape(e);
  dropOwnObject(e);
  unwatch(e);
  std::erase(wheels, static_cast<WheelCollider*>(dynamic_cast<WheelCollider*>(&c)));
  c.entry_ = nullptr;
  c.world_ = nullptr;
  colliders.erase(it);
  structureDirty = true;
}

void WorldState::removeBody(Rigidbody& rb) {
  auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& b) { return b->rb == &rb; });
  if (it == bodies.end()) return;
  BodyEntry& b = **it;
  for (auto& j : joints)
    if (j->a == &b || j->b == &b) {
      dropConstraint(*j);
      jointsDirty = true;
    }
  if (b.inWorld) world.removeRigidBody(b.body.get());
  std::erase(simulated, &b);
  std::erase(bodyChecks, &b);
  unwatch(b);
  for (auto& e : colliders) {
    if (e->inCompound == &b) e->inCompound = nullptr;
    if (e->owner == &b || e->attached == &b || e->builtAttached == &b) {
      e->owner = nullptr;
      e->attached = nullptr;
      e->builtAttached = nullptr;
      e->dirty = true;
    }
  }
  rb.entry_ = nullptr;
  rb.world_ = nullptr;
  bodies.erase(it);
  structureDirty = true;
}

void WorldState::removeJoint(Joint& j) {
  auto it =
      std::find_if(joints.begin(), joints.end(), [&](const auto& e) { return e->joint == &j; });
  if (it == joints.end()) return;
  dropConstraint(**it);
  j.entry_ = nullptr;
  j.world_ = nullptr;
  joints.erase(it);
}

uint64_t WorldState::keyOf(const Rigidbody& rb) {
  HandleId id = rb.handleId();
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

bool WorldState::ignored(const Rigidbody& a, const Rigidbody& b) const {
  uint64_t ka = keyOf(a), kb = keyOf(b);
  return ignoredPairs.count(ka < kb ? std::pair(ka, kb) : std::pair(kb, ka)) > 0;
}

void WorldState::dropConstraint(JointEntry& j) {
  if (j.constraint && j.inWorld) {
    world.removeConstraint(j.constraint.get());
    --j.a->activeJoints;
    if (j.b) --j.b->activeJoints;
  }
  j.constraint.reset();
  j.inWorld = false;
  j.a = nullptr;
  j.b = nullptr;
}

void WorldState::syncJoints() {
  jointsDirty = false;
  for (auto& jp : joints) {
    JointEntry& j = *jp;
    Joint& joint = *j.joint;
    Rigidbody* own = joint.gameObject().getComponent<Rigidbody>();
    BodyEntry* a = own && own->world_ == &owner ? own->entry_ : nullptr;
    // A connected body that was set and is gone leaves nothing to hold on to.
    const bool toBody = joint.connectedBody_.id() != HandleId{};
    Rigidbody* other = joint.connectedBody_.get();
    BodyEntry* b = other && other->world_ == &owner ? other->entry_ : nullptr;
    auto inWorld = [](const BodyEntry* e) { return e && e->body && e->inWorld; };
    auto dynamic = [](const BodyEntry* e) { return e && !e->rb->isKinematic(); };
    bool ready = inWorld(a) && (!toBody || inWorld(b)) && a != b && (dynamic(a) || dynamic(b));
    if (!ready) {
      dropConstraint(j);
      continue;
    }
    if (j.constraint && !j.dirty && j.a == a && j.b == b && j.generationA == a->generation &&
        (!b || j.generationB == b->generation))
      continue;
    dropConstraint(j);
    buildJoint(j, *a, b);
  }
}

void WorldState::buildJoint(JointEntry& j, BodyEntry& a, BodyEntry* b) {
  const Joint& joint = *j.joint;
  const JointLimits limits = joint.limits();
  // The rest frames are relative to the objects; Bullet's are relative to the centres of mass.
  btTransform frameA(toBt(joint.restRotationA_), toBt(joint.restPositionA_ - a.com));
  btTransform frameB(toBt(joint.restRotationB_),
                     toBt(b ? joint.restPositionB_ - b->com : joint.restPositionB_));
  btRigidBody& bodyA = *a.body;
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  if (limits.kind == JointLimits::Kind::Hinge) {
    // Bullet turns a hinge about its frames' z axis; ours is x.
    const btMatrix3x3 zToX(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    frameA.setBasis(frameA.getBasis() * zToX);
    frameB.setBasis(frameB.getBasis() * zToX);
    auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB, false);
    if (limits.limited) hinge->setLimit(limits.lower * kDegToRad, limits.upper * kDegToRad);
    j.constraint = std::move(hinge);
  } else {
    auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, frameA, frameB);
    cone->setLimit(limits.swing1 * kDegToRad, limits.swing2 * kDegToRad, limits.twist * kDegToRad);
    j.constraint = std::move(cone);
  }
  world.addConstraint(j.constraint.get(), !joint.enableCollision());
  j.inWorld = true;
  j.dirty = false;
  j.a = &a;
  j.b = b;
  j.generationA = a.generation;
  j.generationB = b ? b->generation : 0;
  ++a.activeJoints;
  if (b) ++b->activeJoints;
}

}  // namespace platform::detail
