// WorldState's membership and structure: entries, watching, the pair filter, building colliders
// and bodies, centres of mass, materials and removal.

#include "platform/physics/detail/world_state.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/detail/shape_builder.h"
#include "platform/physics/physics_world.h"

namespace platform::detail {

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
  rayTargets.invalidate();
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
  e.poseVersion = t.chainVersion();
  if (e.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) staticMeshesDirty = true;
}

namespace {
// A static mesh that keeps moving is left to Bullet's own trees rather than re-indexed each time.
constexpr int kMaxIndexMoves = 8;
}  // namespace

StaticMeshIndex& WorldState::staticIndex() {
  if (!staticMeshesDirty) return staticMeshes;
  staticMeshesDirty = false;
  rayTargets.invalidate();  // the meshes left out of the index are theirs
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
  b.poseVersion = t.chainVersion();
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
  rayTargets.invalidate();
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
  rayTargets.invalidate();
}

uint64_t WorldState::keyOf(const Rigidbody& rb) {
  HandleId id = rb.handleId();
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

bool WorldState::ignored(const Rigidbody& a, const Rigidbody& b) const {
  uint64_t ka = keyOf(a), kb = keyOf(b);
  return ignoredPairs.count(ka < kb ? std::pair(ka, kb) : std::pair(kb, ka)) > 0;
}

}  // namespace platform::detail
