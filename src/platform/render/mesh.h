#pragma once
// Triangle geometry made in code (tracks, barriers, procedural models), shared by drawing and
// static collision.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;      // one per vertex, or empty
  std::vector<Color> colors;      // one per vertex, or empty
  std::vector<float> uvs;         // two per vertex, or empty
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside

  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }
};

using SharedMesh = std::shared_ptr<const Mesh>;

}  // namespace platform
