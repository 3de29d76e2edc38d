/*
 * Keeps a box's center and size and describes them as a ColliderShape on request; the setters
 * store before calling shapeChanged, so a shape() call made in response sees the new values.
 */
#include "platform/physics/box_collider.h"

namespace platform {

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
  reflectBase(t);
  t.property("center", &BoxCollider::center, &BoxCollider::setCenter)
      .property("size", &BoxCollider::size, &BoxCollider::setSize);
}

void BoxCollider::setCenter(Vec3 c) {
  center_ = c;
  shapeChanged();
}

void BoxCollider::setSize(Vec3 s) {
  size_ = s;
  shapeChanged();
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

}  // namespace platform
