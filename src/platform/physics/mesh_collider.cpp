/*
 * Stores a triangle mesh and describes it as a collider shape, calling shapeChanged after each
 * change to the mesh or its convex setting.
 */
#include "platform/physics/mesh_collider.h"

namespace platform {

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
  reflectBase(t);
  t.property("convex", &MeshCollider::convex, &MeshCollider::setConvex);
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  indices_.resize(indices_.size() / 3 * 3);  // drop a trailing partial triangle
  shapeChanged();
}

void MeshCollider::setConvex(bool convex) {
  convex_ = convex;
  shapeChanged();
}

ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  if (vertices_.empty()) return s;
  s.kind = convex_ ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::Mesh;
  // The shape borrows these arrays, so it must not outlive the collider.
  s.vertices = &vertices_;
  s.indices = &indices_;
  return s;
}

}  // namespace platform
