/*
 * Reports each change of centre or radius through shapeChanged and describes the sphere afresh
 * whenever shape is called.
 */
#include "platform/physics/sphere_collider.h"

namespace platform {

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
  reflectBase(t);
  t.property("center", &SphereCollider::center, &SphereCollider::setCenter)
      .property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

void SphereCollider::setCenter(Vec3 c) {
  center_ = c;
  shapeChanged();
}

void SphereCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center_;
  // The radius goes out unscaled and may be negative; buildShape takes its absolute value.
  s.radius = radius_;
  return s;
}

}  // namespace platform
