/*
 * Connects the physics components to the Bullet simulation held in WorldState. Adding a component
 * creates an entry owned by the state, and the component and its entry point at each other until
 * removal. Later changes to bodies and joints are recorded as dirty flags instead of being applied
 * on the spot. Raycasts and steps both call sync before they touch the simulation, and a step then
 * runs the wheels, Bullet, the fast-body sweep and the contact update in that order.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/physics/detail/world_state.h"

namespace platform {

// The first call for an engine creates its world and hands ownership to the engine; later calls
// find the same one.
PhysicsWorld& PhysicsWorld::of(Engine& engine) {
  if (auto* w = engine.module<PhysicsWorld>()) return *w;
  return engine.addModule(std::make_unique<PhysicsWorld>());
}

PhysicsWorld::PhysicsWorld() : state_(std::make_unique<detail::WorldState>(*this)) {}

// Defined here because unique_ptr needs the complete WorldState type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t mask, TriggerPolicy triggers) {
  return raycastIgnoring(nullptr, origin, direction, hit, maxDistance, mask, triggers);
}

bool PhysicsWorld::raycastIgnoring(const Rigidbody* ignore, Vec3 origin, Vec3 direction,
                                   RaycastHit& hit, float maxDistance, uint32_t mask,
                                   TriggerPolicy triggers) {
  ++rays_;
  // Game code may have moved things since the last step.
  state_->sync();
  // Only UseDefault consults the world's setting; Ignore and Collide override it for this one ray.
  bool hitTriggers = triggers == TriggerPolicy::UseDefault ? queriesHitTriggers_
                                                           : triggers == TriggerPolicy::Collide;
  const detail::BodyEntry* skip = ignore ? detail::BodyEntry::entryOf(*ignore) : nullptr;
  return state_->rayTest(origin, direction, hit, maxDistance, mask, hitTriggers, skip);
}

void PhysicsWorld::physicsStep(Engine&, float dt) {
  // A zero or negative step leaves the step count and contacts as they were.
  if (dt <= 0) return;
  detail::WorldState& s = *state_;
  s.sync();
  s.beforeStep(dt);
  s.runWheels(dt);
  // Exactly one step of dt: no substeps, no interpolation.
  s.world.stepSimulation(dt, 0);
  ++steps_;
  s.sweepFastBodies();
  s.afterStep();
  s.contacts.update(s);
}

void PhysicsWorld::add(Collider& collider) {
  // A collider already registered, here or in another world, is left alone; it must be removed
  // before it can join a different one.
  if (collider.world_) return;
  auto e = std::make_unique<detail::ColliderEntry>();
  e->collider = &collider;
  e->order = state_->nextOrder++;
  // The raw pointer stays good when the vector grows, since only the unique_ptr moves and not the
  // entry.
  collider.entry_ = e.get();
  collider.world_ = this;
  state_->colliders.push_back(std::move(e));
  if (auto* w = dynamic_cast<WheelCollider*>(&collider)) state_->wheels.push_back(w);
  state_->structureDirty = true;
}

void PhysicsWorld::remove(Collider& collider) {
  if (collider.world_ != this) return;
  // Exits first, while the collider is still whole; receivers may change the world meanwhile.
  state_->contacts.forget(collider);
  // Read after the exits, because a receiver may have removed this same collider; a null entry
  // means there is nothing left to take out.
  detail::ColliderEntry* e = collider.entry_;
  if (!e) return;
  detail::WorldState& s = *state_;
  s.removeCollider(collider);
}

void PhysicsWorld::add(Rigidbody& body) {
  if (body.world_) return;
  auto e = std::make_unique<detail::BodyEntry>();
  e->rb = &body;
  e->order = state_->nextOrder++;
  body.entry_ = e.get();
  body.world_ = this;
  state_->bodies.push_back(std::move(e));
  state_->structureDirty = true;
}

void PhysicsWorld::remove(Rigidbody& body) {
  if (body.world_ != this) return;
  state_->removeBody(body);
}

void PhysicsWorld::add(Joint& joint) {
  if (joint.world_) return;
  auto e = std::make_unique<detail::JointEntry>();
  e->joint = &joint;
  joint.entry_ = e.get();
  joint.world_ = this;
  state_->joints.push_back(std::move(e));
  // Joints have their own flag, so adding one does not mark the body and collider structure dirty.
  state_->jointsDirty = true;
}

void PhysicsWorld::remove(Joint& joint) {
  if (joint.world_ != this) return;
  state_->removeJoint(joint);
}

void PhysicsWorld::jointChanged(Joint& joint) {
  if (joint.world_ != this || !joint.entry_) return;
  joint.entry_->dirty = true;
  state_->jointsDirty = true;
}

void PhysicsWorld::ignoreCollision(const Rigidbody& a, const Rigidbody& b, bool ignore) {
  if (&a == &b) return;
  uint64_t ka = detail::WorldState::keyOf(a), kb = detail::WorldState::keyOf(b);
  // The smaller key goes first so that either argument order finds the same pair: keys 9 and 4 are
  // stored as (4, 9).
  auto key = ka < kb ? std::pair(ka, kb) : std::pair(kb, ka);
  auto& pairs = state_->ignoredPairs;
  // Nothing to do when the pair is already in the wanted state, which also spares both bodies a
  // rebuild.
  if (ignore == (pairs.count(key) > 0)) return;
  if (ignore) {
    // Bodies come and go with scenes: forget pairs whose bodies are gone now and then.
    if (pairs.size() >= 2 * ignoredAfterPurge_ + 64) {
      std::erase_if(pairs, [](const auto& p) {
        auto alive = [](uint64_t k) {
          return HandleRegistry::instance().find(
                     {static_cast<uint32_t>(k >> 32), static_cast<uint32_t>(k)}) != nullptr;
        };
        // One missing body is enough to drop a pair.
        return !alive(p.first) || !alive(p.second);
      });
      ignoredAfterPurge_ = pairs.size();
    }
    pairs.insert(key);
  } else {
    pairs.erase(key);
  }
  // Pairs already in Bullet's cache are remade by rebuilding the bodies.
  for (const Rigidbody* rb : {&a, &b})
    if (rb->world_ == this) bodyChanged(const_cast<Rigidbody&>(*rb));
}

bool PhysicsWorld::isIgnoringCollision(const Rigidbody& a, const Rigidbody& b) const {
  return state_->ignored(a, b);
}

void PhysicsWorld::colliderChanged(Collider& collider) {
  if (detail::ColliderEntry* e = state_->entryOf(collider)) state_->colliderChanged(*e);
}

void PhysicsWorld::bodyChanged(Rigidbody& body) {
  if (detail::BodyEntry* e = detail::BodyEntry::entryOf(body); e && body.world_ == this) {
    e->dirty = true;
    state_->structureDirty = true;
  }
}

void PhysicsWorld::centreOfMassChanged(Rigidbody& body) {
  if (detail::BodyEntry* e = detail::BodyEntry::entryOf(body); e && body.world_ == this) {
    // A moved centre of mass sets its own flags and leaves the body's dirty flag alone, so it does
    // not ask for the rebuild that bodyChanged does.
    e->comMoved = true;
    state_->centresPending = true;
  }
}

const PhysicsWorld::WorkCounts& PhysicsWorld::workCounts() const {
  return state_->counts;
}

}  // namespace platform
