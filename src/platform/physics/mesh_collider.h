#pragma once
// A triangle mesh set from code. Concave meshes only collide when static (no body); `convex`
// wraps the vertices in their convex hull, which may also move with a body.

#include <cstdint>
#include <vector>

#include "platform/physics/collider.h"

namespace platform {

class MeshCollider : public Collider {
  KESTROVA_COMPONENT(MeshCollider)
 public:
  static void reflect(TypeBuilder<MeshCollider>& t);

  // Three indices per triangle, into `vertices` (object local space).
  void setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  bool convex() const { return convex_; }
  void setConvex(bool convex);

  ColliderShape shape() const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
  bool convex_ = false;
};

}  // namespace platform
