#pragma once
// Road shapes in world space (y = 0) and an engine with a navmesh module that keeps nothing on
// disk.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/engine.h"
#include "platform/nav/nav_mesh.h"
#include "platform/render/mesh.h"

namespace nav_test {

using namespace platform;

// Axis-aligned rectangle, split into cells so large pieces are not two slivers.
inline void addRect(Mesh& m, float x0, float z0, float x1, float z1, int cells = 4) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i)
      m.vertices.push_back({x0 + (x1 - x0) * i / cells, 0, z0 + (z1 - z0) * j / cells});
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const uint32_t a = base + j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
}

inline Mesh rect(float x0, float z0, float x1, float z1) {
  Mesh m;
  addRect(m, x0, z0, x1, z1);
  return m;
}

// A corridor along x from (0, 0) that turns up z at x 25..30, to z 30.
inline Mesh lCorridor() {
  Mesh m;
  addRect(m, 0, 0, 30, 5);
  addRect(m, 25, 0, 30, 30);
  return m;
}

// A closed strip between two concentric circles round the origin, like a track loop.
inline Mesh ring(float inner, float outer, int segments) {
  Mesh m;
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * i / segments;
    m.vertices.push_back({inner * std::cos(a), 0, inner * std::sin(a)});
    m.vertices.push_back({outer * std::cos(a), 0, outer * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = 2 * i, b = a + 1, c = 2 * ((i + 1) % segments), d = c + 1;
    m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
  }
  return m;
}

inline float flatRadius(Vec3 p) {
  return std::sqrt(p.x * p.x + p.z * p.z);
}

inline float pathLength(const std::vector<Vec3>& corners) {
  float d = 0;
  for (size_t i = 1; i < corners.size(); ++i) d += (corners[i] - corners[i - 1]).magnitude();
  return d;
}

class NavTest : public ::testing::Test {
 protected:
  // These tests build surfaces; the disk cache's own tests give it a folder.
  NavTest() { nav.setCacheFolder(std::nullopt); }

  Engine engine;
  NavMesh& nav = NavMesh::of(engine);

  bool build(const Mesh& m) { return nav.build({&m}); }
  // Every metre of the path lies on the surface.
  void expectPathOnMesh(const std::vector<Vec3>& corners) {
    for (size_t i = 1; i < corners.size(); ++i) {
      const Vec3 a = corners[i - 1], b = corners[i];
      const int steps = std::max(1, static_cast<int>((b - a).magnitude()));
      for (int s = 0; s <= steps; ++s) {
        const Vec3 p = a + (b - a) * (static_cast<float>(s) / steps);
        EXPECT_TRUE(nav.onMesh(p, 0.1f)) << "segment " << i << " at " << p.x << "," << p.z;
      }
    }
  }
};

}  // namespace nav_test
