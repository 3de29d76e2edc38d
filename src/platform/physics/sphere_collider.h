#pragma once
// A sphere around `center`; a scaled object scales it by its largest axis.

#include "platform/physics/collider.h"

namespace platform {

class SphereCollider : public Collider {
  KESTROVA_COMPONENT(SphereCollider)
 public:
  static void reflect(TypeBuilder<SphereCollider>& t);

  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  float radius() const { return radius_; }
  void setRadius(float r);

  ColliderShape shape() const override;

 private:
  Vec3 center_;
  float radius_ = 0.5f;
};

}  // namespace platform
