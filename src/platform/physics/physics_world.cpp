#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/physics/detail/world_state.h"

namespace platform {

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
  if (auto* w = engine.module<PhysicsWorld>()) return *w;
  return engine.addModule(std::make_unique<PhysicsWorld>());
}

PhysicsWorld::PhysicsWorld() : state_(std::make_unique<detail::WorldState>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t mask, TriggerPolicy triggers) {
  return raycastIgnoring(nullptr, origin, direction, hit, maxDistance, mask, triggers);
}

bool PhysicsWorld::raycastIgnoring(const Rigidbody* ignore, Vec3 origin, Vec3 direction,
                                   RaycastHit& hit, float maxDistance, uint32_t mask,
                                   TriggerPolicy triggers) {
  // Game code may have moved things since the last step.
  state_->sync();
  bool hitTriggers = triggers == TriggerPolicy::UseDefault ? queriesHitTriggers_
                                                           : triggers == TriggerPolicy::Collide;
  const detail::BodyEntry* skip = ignore ? detail::BodyEntry::entryOf(*ignore) : nullptr;
  return state_->rayTest(origin, direction, hit, maxDistance, mask, hitTriggers, skip);
}

void PhysicsWorld::physicsStep(Engine&, float dt) {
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
  if (collider.world_) return;
  auto e = std::make_unique<detail::ColliderEntry>();
  e->collider = &collider;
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
  detail::ColliderEntry* e = collider.entry_;
  if (!e) return;
  detail::WorldState& s = *state_;
  s.removeCollider(collider);
}

void PhysicsWorld::add(Rigidbody& body) {
  if (body.world_) return;
  auto e = std::make_unique<detail::BodyEntry>();
  e->rb = &body;
  body.entry_ = e.get();
  body.world_ = this;
  state_->bodies.push_back(std::move(e));
  state_->structureDirty = true;
}

void PhysicsWorld::remove(Rigidbody& body) {
  if (body.world_ != this) return;
  state_->removeBody(body);
}

void PhysicsWorld::colliderChanged(Collider& collider) {
  if (detail::ColliderEntry* e = state_->entryOf(collider)) {
    e->dirty = true;
    state_->structureDirty = true;
  }
}

void PhysicsWorld::bodyChanged(Rigidbody& body) {
  if (detail::BodyEntry* e = detail::BodyEntry::entryOf(body); e && body.world_ == this) {
    e->dirty = true;
    state_->structureDirty = true;
  }
}

void PhysicsWorld::centreOfMassChanged(Rigidbody& body) {
  if (detail::BodyEntry* e = detail::BodyEntry::entryOf(body); e && body.world_ == this) {
    e->comMoved = true;
    state_->structureDirty = true;
  }
}

}  // namespace platform
