#pragma once
// A box around `center` with full extents `size`, in the object's local space.

#include "platform/physics/collider.h"

namespace platform {

class BoxCollider : public Collider {
  KESTROVA_COMPONENT(BoxCollider)
 public:
  static void reflect(TypeBuilder<BoxCollider>& t);

  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);

  ColliderShape shape() const override;

 private:
  Vec3 center_;
  Vec3 size_ = Vec3::one();
};

}  // namespace platform
