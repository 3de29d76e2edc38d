#pragma once
// Bullet shapes from collider descriptions, with the object's scale baked in.

#include <btBulletCollisionCommon.h>

#include <memory>

#include "platform/physics/collider.h"

namespace platform::detail {

struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;  // null when there is nothing to collide with
  std::unique_ptr<btTriangleMesh> mesh;     // triangles a mesh shape refers to
  float volume = 0;                         // m³, weights the automatic centre of mass
};

// `concaveAllowed` is false for shapes that move with a body: Bullet only collides concave
// meshes as static geometry.
BuiltShape buildShape(const ColliderShape& desc, Vec3 scale, bool concaveAllowed);

}  // namespace platform::detail
