#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace platform {

using detail::toBt;
using detail::toVec;

namespace {
// The simulated body, built first if the scene changed since the last step. A force through the
// centre of mass or a torque is the same wherever that centre is about to move: the bike
// controller moves it and pushes the body down twice a step while both wheels are off the ground,
// and a whole sync for each push was a tenth of a race with a bike lying crashed.
btRigidBody* live(const Rigidbody& rb, PhysicsWorld* world, bool centreMatters = true) {
  detail::BodyEntry* e = detail::BodyEntry::entryOf(rb);
  if (!world || !e) return nullptr;
  if (e->dirty || (centreMatters && e->comMoved) || !e->body) world->state().sync();
  return detail::BodyEntry::of(rb);
}

btMatrix3x3 worldInertia(const btRigidBody& body) {
  btVector3 inv = body.getInvInertiaDiagLocal();
  auto inverse = [](btScalar v) { return v != 0 ? 1 / v : btScalar(0); };
  btMatrix3x3 local = btMatrix3x3::getIdentity().scaled(
      btVector3(inverse(inv.x()), inverse(inv.y()), inverse(inv.z())));
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  return r * local * r.transpose();
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (world_) world_->remove(*this);
}

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
  t.property("mass", &Rigidbody::mass, &Rigidbody::setMass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic)
      .property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints)
      .property("centreOfMass", &Rigidbody::centreOfMass, &Rigidbody::setCentreOfMass)
      .property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
      .property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity)
      .op("resetCentreOfMass", &Rigidbody::resetCentreOfMass);
}

void Rigidbody::onShown() {
  if (Engine* e = Engine::currentOrNull()) PhysicsWorld::of(*e).add(*this);
}

void Rigidbody::onHidden() {
  if (world_) {
    // Keep the motion so a re-enabled body carries on.
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
    world_->remove(*this);
  }
}

void Rigidbody::setMass(float mass) {
  mass = std::max(mass, 1e-4f);
  if (mass == mass_) return;
  mass_ = mass;
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
  if (c == constraints_)
    return;  // a rebuild per call would be costly: controllers set it every step
  constraints_ = c;
  if (world_) world_->bodyChanged(*this);
}

Vec3 Rigidbody::velocity() const {
  const btRigidBody* b = detail::BodyEntry::of(*this);
  return b ? toVec(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
  velocity_ = v;
  if (btRigidBody* b = live(*this, world_); b && !isKinematic_)
    b->setLinearVelocity(toBt(v) * b->getLinearFactor());
}

Vec3 Rigidbody::angularVelocity() const {
  const btRigidBody* b = detail::BodyEntry::of(*this);
  return b ? toVec(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  if (btRigidBody* b = live(*this, world_); b && !isKinematic_) {
    // Spin about a frozen axis is dropped.
    btVector3 inv = b->getInvInertiaDiagLocal();
    const btMatrix3x3& r = b->getWorldTransform().getBasis();
    btVector3 local = r.transpose() * toBt(w);
    for (int i = 0; i < 3; ++i)
      if (inv[i] == 0) local[i] = 0;
    b->setAngularVelocity(r * local);
  }
}

Vec3 Rigidbody::getPointVelocity(Vec3 worldPoint) const {
  if (const btRigidBody* b = detail::BodyEntry::of(*this))
    return toVec(b->getVelocityInLocalPoint(toBt(worldPoint) - b->getCenterOfMassPosition()));
  return velocity_ + cross(angularVelocity_, worldPoint - worldCentreOfMass());
}

float Rigidbody::effectiveMass(Vec3 worldPoint, Vec3 direction) const {
  const btRigidBody* b = detail::BodyEntry::of(*this);
  if (!b || isKinematic_) return 0;
  float denom = b->computeImpulseDenominator(toBt(worldPoint), toBt(direction.normalized()));
  return denom > 0 ? 1 / denom : 0;
}

Vec3 Rigidbody::centreOfMass() const {
  if (const detail::BodyEntry* e = detail::BodyEntry::entryOf(*this); e && e->body) return e->com;
  return comSet_ ? com_ : Vec3{};
}

void Rigidbody::setCentreOfMass(Vec3 local) {
  if (comSet_ && local == com_) return;
  comSet_ = true;
  com_ = local;
  if (world_) world_->centreOfMassChanged(*this);
}

void Rigidbody::resetCentreOfMass() {
  comSet_ = false;
  if (world_) world_->centreOfMassChanged(*this);
}

Vec3 Rigidbody::worldCentreOfMass() const {
  if (const btRigidBody* b = detail::BodyEntry::of(*this))
    return toVec(b->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centreOfMass();
}

// A dynamic body is placed at its move targets before the next step: it reads as there already.
Vec3 Rigidbody::position() const {
  if (!isKinematic_ && entry_ && entry_->targetPosition) return *entry_->targetPosition;
  if (const btRigidBody* b = detail::BodyEntry::of(*this))
    return toVec(b->getCenterOfMassPosition()) - rotation() * centreOfMass();
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (!isKinematic_ && entry_ && entry_->targetRotation) return *entry_->targetRotation;
  if (const btRigidBody* b = detail::BodyEntry::of(*this))
    return detail::toQuat(b->getWorldTransform().getRotation());
  return transform().rotation();
}

// A dynamic body's object takes the move at once, so that code reading the transform and code
// reading the body agree until the step (a roll correction after an upright turn builds on it).
// A parked body has nothing to push: its object simply goes there.
void Rigidbody::movePosition(Vec3 p) {
  const bool simulated = entry_ && !entry_->parked;
  if (!simulated || !isKinematic_) transform().setPosition(p);
  if (simulated) {
    entry_->targetPosition = p;
    world_->state().markBody(*entry_);
  }
}

void Rigidbody::moveRotation(Quat q) {
  q = q.normalized();
  const bool simulated = entry_ && !entry_->parked;
  if (!simulated || !isKinematic_) transform().setRotation(q);
  if (simulated) {
    entry_->targetRotation = q;
    world_->state().markBody(*entry_);
  }
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  btRigidBody* b = live(*this, world_, false);
  if (!b || isKinematic_) return;
  btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      b->applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b->applyCentralImpulse(f * mass_);
      break;
  }
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  btRigidBody* b = live(*this, world_, false);
  if (!b || isKinematic_) return;
  btVector3 t = toBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      b->applyTorque(worldInertia(*b) * t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b->applyTorqueImpulse(worldInertia(*b) * t);
      break;
  }
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  btRigidBody* b = live(*this, world_);
  if (!b || isKinematic_) return;
  btVector3 f = toBt(force);
  btVector3 rel = toBt(worldPoint) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      b->applyForce(f * mass_, rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      b->applyImpulse(f * mass_, rel);
      break;
  }
}

}  // namespace platform
