/*
 * Appends to a mesh it does not own, keeping positions, normals, colours and UV pairs in step so
 * that one index fits them all.
 */
#include "content/track/mesh_builder.h"

namespace content {

using platform::Vec3;

uint32_t MeshBuilder::vertex(Vec3 position, Vec3 normal, platform::Color color, float u, float v) {
  mesh_.vertices.push_back(position);
  mesh_.normals.push_back(normal.normalized());
  mesh_.colors.push_back(color);
  mesh_.uvs.push_back(u);
  mesh_.uvs.push_back(v);
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

// The corners' vertices must be added first, as their positions and a's normal decide the winding;
// swapping b and c flips the face.
void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
  const auto& p = mesh_.vertices;
  Vec3 face = platform::cross(p[b] - p[a], p[c] - p[a]);
  if (platform::dot(face, mesh_.normals[a]) < 0) std::swap(b, c);
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

void MeshBuilder::quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  triangle(a, b, c);
  triangle(a, c, d);
}

}  // namespace content
