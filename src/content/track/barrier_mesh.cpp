/*
 * Sweeps a cross-section of three faces along the given ring distances and joins each ring to the
 * one before. No quads run from the last ring back to the first, so the wall closes only if the
 * last ring lies at the lap length, where poseAt wraps to the start.
 */
#include "content/track/barrier_mesh.h"

#include <algorithm>

#include "content/track/centre_line.h"
#include "content/track/ground_grid.h"
#include "content/track/mesh_builder.h"
#include "content/track/road_profile.h"

namespace content {

using platform::Vec3;
using namespace road_profile;

platform::Mesh barrierMesh(const CentreLine& line, const std::vector<float>& rings, Side side,
                           const GroundGrid& ground, float height) {
  constexpr float kUvLength = 4.0f;
  constexpr float kBelowGround = 0.3f;
  const float sign = side == Side::right ? 1.0f : -1.0f;
  const platform::Color face{0.78f, 0.78f, 0.8f, 1}, top{0.9f, 0.9f, 0.9f, 1};
  platform::Mesh mesh;
  MeshBuilder out(mesh);
  uint32_t previous = 0;
  for (size_t r = 0; r < rings.size(); ++r) {
    const Pose pose = line.poseAt(rings[r]);
    const Vec3 outward = pose.right * sign;
    const Vec3 innerBottom =
        pose.position + outward * barrierOffset(line.roadWidth()) + pose.up * kKerbHeight;
    const Vec3 innerTop = innerBottom + pose.up * height;
    const Vec3 outerTop = innerTop + outward * kBarrierThickness;
    Vec3 outerBottom = innerBottom + outward * kBarrierThickness;
    // The foot goes 0.3 below the lower of road edge and ground: edge 2 and ground 1.5 give 1.2.
    outerBottom.y =
        std::min(outerBottom.y, ground.heightAt(outerBottom.x, outerBottom.z)) - kBelowGround;
    const float v = rings[r] / kUvLength;
    // Corners are doubled because adjoining faces need different normals.
    const uint32_t first = out.vertex(innerBottom, -outward, face, 0, v);
    out.vertex(innerTop, -outward, face, 1, v);
    out.vertex(innerTop, pose.up, top, 0, v);
    out.vertex(outerTop, pose.up, top, 1, v);
    out.vertex(outerTop, outward, face, 0, v);
    out.vertex(outerBottom, outward, face, 1, v);
    if (r > 0)
      for (uint32_t f = 0; f < 3; ++f) {
        // Face f owns vertices 2f and 2f + 1 of each ring.
        uint32_t a = previous + 2 * f, b = first + 2 * f;
        out.quad(a, b, b + 1, a + 1);
      }
    previous = first;
  }
  return mesh;
}

}  // namespace content
