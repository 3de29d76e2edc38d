/*
 * Keeps a capsule's measurements and describes them as a ColliderShape on request. Each setter
 * stores its value before calling shapeChanged, so a shape() call made in response sees the new
 * one.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>

namespace platform {

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
  reflectBase(t);
  t.property("center", &CapsuleCollider::center, &CapsuleCollider::setCenter)
      .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
      .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
      .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

void CapsuleCollider::setCenter(Vec3 c) {
  center_ = c;
  shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  height_ = h;
  shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  // Out-of-range axes go to the nearest valid one, 5 to 2 and -1 to 0, so shape() reports only x,
  // y or z.
  direction_ = std::clamp(axis, 0, 2);
  shapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  s.axis = direction_;
  return s;
}

}  // namespace platform
