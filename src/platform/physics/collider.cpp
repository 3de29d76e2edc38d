/*
 * Ties a collider to the physics world: showing it registers it, hiding or destroying it removes
 * it, and changes in between are passed on through shapeChanged. While world_ is null, setters
 * just store their values.
 */
#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace platform {

Collider::Collider() = default;

Collider::~Collider() {
  // Covers a collider destroyed while still registered.
  if (world_) world_->remove(*this);
}

void Collider::setIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::setMaterial(PhysicsMaterial material) {
  material_ = material;
  shapeChanged();
}

void Collider::setFriction(float f) {
  material_.friction = f;
  shapeChanged();
}

void Collider::setBounciness(float b) {
  material_.bounciness = b;
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  // Null therefore also means "in no world", not only "static".
  if (!world_) return nullptr;
  detail::BodyEntry* b = world_->state().bodyFor(*this);
  return b ? b->rb : nullptr;
}

int Collider::layer() const {
  return gameObject().layer();
}

void Collider::onShown() {
  if (Engine* e = Engine::currentOrNull()) PhysicsWorld::of(*e).add(*this);
}

void Collider::onHidden() {
  if (world_) world_->remove(*this);
}

void Collider::shapeChanged() {
  if (world_) world_->colliderChanged(*this);
}

}  // namespace platform
