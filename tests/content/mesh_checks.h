/*
 * Checks a mesh in two stages: fatal asserts on list sizes and index range, then loops that rely
 * on them and count faults, giving one failure per kind instead of one per vertex. A failed assert
 * leaves this function only; the calling test goes on.
 */
#pragma once
// Checks every generated mesh must pass: indices in range, one unit normal per vertex, and
// faces whose front (counter-clockwise) agrees with their vertices' normals.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/mesh.h"

namespace testing_support {

inline void expectValidMesh(const platform::Mesh& m, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(m.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_EQ(m.normals.size(), m.vertices.size());
  if (!m.colors.empty()) {
    ASSERT_EQ(m.colors.size(), m.vertices.size());
  }
  if (!m.uvs.empty()) {
    ASSERT_EQ(m.uvs.size(), 2 * m.vertices.size());
  }
  // The triangle loop below uses these indices without checking them again.
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
  size_t badNormals = 0, backwards = 0;
  for (const platform::Vec3& n : m.normals)
    if (std::fabs(n.magnitude() - 1) > 1e-3f) ++badNormals;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const auto &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
               &c = m.vertices[m.indices[t + 2]];
    const platform::Vec3 face = platform::cross(b - a, c - a);
    // Only the sign of the dot product matters, so the sum need not be averaged.
    const platform::Vec3 n =
        m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    // A triangle with almost no area has no direction to compare.
    if (face.magnitude() > 1e-9f && platform::dot(face, n) < 0) ++backwards;
  }
  EXPECT_EQ(badNormals, 0u) << "normals of unit length";
  EXPECT_EQ(backwards, 0u) << "faces turned against their normals";
}

}  // namespace testing_support
