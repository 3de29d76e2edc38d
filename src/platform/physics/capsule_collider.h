#pragma once
// A capsule around `center` along one local axis (0 x, 1 y, 2 z); `height` includes both caps.

#include "platform/physics/collider.h"

namespace platform {

class CapsuleCollider : public Collider {
  KESTROVA_COMPONENT(CapsuleCollider)
 public:
  static void reflect(TypeBuilder<CapsuleCollider>& t);

  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);

  ColliderShape shape() const override;

 private:
  Vec3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace platform
