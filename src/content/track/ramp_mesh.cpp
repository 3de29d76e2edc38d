/*
 * Builds the jump's mesh and answers its height. rampMesh() samples cross-sections along the ramp
 * from the centre line's poses, so the wedge follows the road's bends, grade and banking, then
 * joins them with a top, two sides and a back face. Both functions use the same linear rise from 0
 * to the ramp's full height.
 */
#include "content/track/ramp_mesh.h"

#include <cmath>
#include <vector>

#include "content/track/centre_line.h"
#include "content/track/mesh_builder.h"
#include "content/track/track_plan.h"

namespace content {

using platform::Vec3;

namespace {

constexpr float kLift = 0.02f;  // above the asphalt, so the two never fight in depth
constexpr float kStep = 2.0f;

}  // namespace

float rampHeightAt(const CentreLine& line, const RampPlan& ramp, float distance) {
  // Wrapping turns a place just before the ramp into almost a whole lap, which the length test
  // rejects. It also handles a ramp across the start line. For a 10 m ramp at 100 m, 1 m high,
  // distance 105 gives 0.5.
  float along = line.wrap(distance - ramp.distance);
  if (along > ramp.length) return 0;
  return ramp.height * along / ramp.length;
}

platform::Mesh rampMesh(const CentreLine& line, const RampPlan& ramp) {
  const platform::Color top{0.95f, 0.75f, 0.1f, 1}, side{0.3f, 0.3f, 0.3f, 1};
  // A width of zero or less means the full road width.
  const float half = (ramp.width > 0 ? ramp.width : line.roadWidth()) / 2;
  // Steps of at most 2 m and at least four of them: 9 m gives 5 steps, 5 m gives 4.
  const int steps = std::max(4, static_cast<int>(std::ceil(ramp.length / kStep)));
  struct Ring {
    Vec3 leftBase, rightBase, leftTop, rightTop, right, forward;
  };
  std::vector<Ring> rings;
  for (int k = 0; k <= steps; ++k) {
    const Pose p = line.poseAt(ramp.distance + ramp.length * k / steps);
    const float h = ramp.height * k / steps;
    const Vec3 base = p.position + p.up * kLift;
    Ring r{base - p.right * half, base + p.right * half, {}, {}, p.right, p.forward};
    r.leftTop = r.leftBase + p.up * h;
    r.rightTop = r.rightBase + p.up * h;
    rings.push_back(r);
  }

  platform::Mesh mesh;
  MeshBuilder out(mesh);
  for (int k = 0; k < steps; ++k) {
    const Ring& a = rings[k];
    const Ring& b = rings[k + 1];
    // Slope direction crossed with the road's right gives the upward normal of the top, which also
    // decides which way its faces turn.
    const Vec3 normal = platform::cross(b.leftTop - a.leftTop, a.right);
    const float v0 = ramp.length * k / steps, v1 = ramp.length * (k + 1) / steps;
    // Each face has its own vertices, so the edges between top, sides and back stay sharp instead
    // of sharing a normal.
    out.quad(out.vertex(a.leftTop, normal, top, 0, v0), out.vertex(b.leftTop, normal, top, 0, v1),
             out.vertex(b.rightTop, normal, top, 1, v1),
             out.vertex(a.rightTop, normal, top, 1, v0));
    for (float sign : {-1.0f, 1.0f}) {
      const Vec3 n = a.right * sign;
      const Vec3 aBase = sign < 0 ? a.leftBase : a.rightBase,
                 aTop = sign < 0 ? a.leftTop : a.rightTop;
      const Vec3 bBase = sign < 0 ? b.leftBase : b.rightBase,
                 bTop = sign < 0 ? b.leftTop : b.rightTop;
      const uint32_t i0 = out.vertex(aBase, n, side, v0, 0);
      const uint32_t i1 = out.vertex(bBase, n, side, v1, 0);
      const uint32_t i2 = out.vertex(bTop, n, side, v1, 1);
      if (k == 0) {
        // Height is 0 at the first ring, so its top and base coincide and a quad would add a
        // triangle without area.
        out.triangle(i0, i1, i2);  // the ramp starts flush with the road
      } else {
        out.quad(i0, i1, i2, out.vertex(aTop, n, side, v0, 1));
      }
    }
  }
  const Ring& end = rings.back();
  out.quad(out.vertex(end.leftBase, end.forward, side, 0, 0),
           out.vertex(end.rightBase, end.forward, side, 1, 0),
           out.vertex(end.rightTop, end.forward, side, 1, 1),
           out.vertex(end.leftTop, end.forward, side, 0, 1));
  return mesh;
}

}  // namespace content
