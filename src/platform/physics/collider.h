#pragma once
// Base of every collider. A collider belongs to the nearest enabled Rigidbody on its object or
// above it and moves with it; without one it is static and only moves when its transform is set.
// Its layer is its object's layer. Triggers report overlaps instead of colliding.

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

namespace platform {

class PhysicsWorld;
namespace detail {
struct ColliderEntry;
struct WorldState;
}  // namespace detail

// What a collider contributes to the simulation, in its object's local space (unscaled).
struct ColliderShape {
  enum class Kind { None, Box, Sphere, Capsule, Mesh, ConvexMesh };
  Kind kind = Kind::None;
  Vec3 center;
  Vec3 size;  // box: full extents
  float radius = 0;
  float height = 0;  // capsule: total, caps included
  int axis = 1;      // capsule: 0 x, 1 y, 2 z
  const std::vector<Vec3>* vertices = nullptr;
  const std::vector<uint32_t>* indices = nullptr;
  // Mesh descriptions compare their arrays by address only.
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  PhysicsMaterial material() const { return material_; }
  void setMaterial(PhysicsMaterial material);
  float friction() const { return material_.friction; }
  void setFriction(float f);
  float bounciness() const { return material_.bounciness; }
  void setBounciness(float b);

  // The body this collider moves with, or null when it is static.
  Rigidbody* attachedRigidbody() const;
  int layer() const;

  virtual ColliderShape shape() const = 0;

  // Fields every collider type shows to content and kestrova-sim.
  template <class C>
  static void reflectBase(TypeBuilder<C>& t) {
    t.template property<bool>("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger)
        .template property<float>("friction", &Collider::friction, &Collider::setFriction)
        .template property<float>("bounciness", &Collider::bounciness, &Collider::setBounciness);
  }

  void onShown() override;
  void onHidden() override;

 protected:
  // Call after a change to the shape's values so the simulation rebuilds it.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct detail::ColliderEntry;
  friend struct detail::WorldState;
  PhysicsWorld* world_ = nullptr;
  detail::ColliderEntry* entry_ = nullptr;
  PhysicsMaterial material_;
  bool isTrigger_ = false;
};

}  // namespace platform
