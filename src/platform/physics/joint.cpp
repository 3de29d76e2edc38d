/*
 * Keeps a joint's settings and rest pose, and registers the joint with the physics world while it
 * is shown. Frame setters retake the rest pose at once on an active joint, or leave it for
 * onShown; both kinds of setter end in limitsChanged, which marks the registered entry for
 * rebuilding.
 */
#include "platform/physics/joint.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

Joint::Joint() = default;

Joint::~Joint() {
  if (world_) world_->remove(*this);
}

void Joint::setConnectedBody(Handle<Rigidbody> body) {
  // Setting the same body again must not retake the rest pose, which would move the zero of the
  // limits.
  if (body == connectedBody_) return;
  connectedBody_ = body;
  frameChanged();
}

void Joint::setAnchor(Vec3 local) {
  if (local == anchor_) return;
  anchor_ = local;
  frameChanged();
}

void Joint::setAxis(Vec3 local) {
  if (local == axis_) return;
  axis_ = local;
  frameChanged();
}

void Joint::setEnableCollision(bool enable) {
  if (enable == enableCollision_) return;
  enableCollision_ = enable;
  limitsChanged();
}

bool Joint::simulated() const {
  return entry_ && entry_->inWorld;
}

void Joint::onShown() {
  // Hiding and showing again keeps the earlier rest pose; only frameChanged clears the flag.
  if (!restTaken_) takeRestPose();
  if (Engine* e = Engine::currentOrNull()) PhysicsWorld::of(*e).add(*this);
}

void Joint::onHidden() {
  if (world_) world_->remove(*this);
}

void Joint::limitsChanged() {
  if (world_) world_->jointChanged(*this);
}

void Joint::frameChanged() {
  restTaken_ = false;
  // Content sets fields before the object is shown: the rest pose is taken then.
  if (isActiveAndEnabled()) takeRestPose();
  limitsChanged();
}

void Joint::takeRestPose() {
  restTaken_ = true;
  const Transform& a = transform();
  Vec3 along = axis_.normalized();
  if (along == Vec3{}) along = Vec3::right();
  // The frame: x along the axis, z the cross axis made square to it (or any square one).
  Vec3 across = crossAxis() - along * dot(crossAxis(), along);
  // Nothing is left when the cross axis is zero or parallel to the axis. The default axis (1, 0,
  // 0) has y = 0, so up is crossed with it.
  if (across.magnitude() < 1e-3f) {
    Vec3 other = std::fabs(along.y) < 0.9f ? Vec3::up() : Vec3::forward();
    across = cross(along, other);
  }
  across = across.normalized();
  const Quat qa = a.rotation();
  const Vec3 worldAnchor = a.transformPoint(anchor_);
  restRotationA_ = Quat::lookRotation(across, cross(across, along));
  restPositionA_ = qa.inverse() * (worldAnchor - a.position());
  const Quat worldFrame = qa * restRotationA_;
  if (const Rigidbody* b = connectedBody_.get()) {
    const Transform& t = b->transform();
    const Quat qb = t.rotation();
    // Both stored frames give the same world frame at this moment, so the joint starts at angle
    // zero.
    restRotationB_ = qb.inverse() * worldFrame;
    restPositionB_ = qb.inverse() * (worldAnchor - t.position());
  } else {
    restRotationB_ = worldFrame;
    restPositionB_ = worldAnchor;
  }
}

}  // namespace platform
