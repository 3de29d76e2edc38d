#include "content/track/road_mesh.h"

#include <array>

#include "content/track/centre_line.h"
#include "content/track/mesh_builder.h"
#include "content/track/road_profile.h"

namespace content {

using platform::Color;
using platform::Vec3;
using namespace road_profile;

namespace {

constexpr float kUvLength = 10.0f;  // metres of road per texture repeat

struct Strip {
  float fromAcross, fromHeight, toAcross, toHeight;  // left edge to right edge
  Color color;
};

}  // namespace

platform::Mesh roadMesh(const CentreLine& line, const std::vector<float>& rings) {
  const float half = line.roadWidth() / 2;
  const float kerbOut = half + kKerbWidth;
  const float edge = barrierOffset(line.roadWidth());
  const Color asphalt{0.22f, 0.22f, 0.24f, 1}, kerb{0.85f, 0.2f, 0.15f, 1},
      verge{0.45f, 0.5f, 0.35f, 1};
  const std::array<Strip, 5> strips = {{
      {-edge, kKerbHeight, -kerbOut, kKerbHeight, verge},
      {-kerbOut, kKerbHeight, -half, 0, kerb},
      {-half, 0, half, 0, asphalt},
      {half, 0, kerbOut, kKerbHeight, kerb},
      {kerbOut, kKerbHeight, edge, kKerbHeight, verge},
  }};

  platform::Mesh mesh;
  MeshBuilder out(mesh);
  std::vector<uint32_t> previous, current;
  for (size_t r = 0; r < rings.size(); ++r) {
    const Pose pose = line.poseAt(rings[r]);
    const float v = rings[r] / kUvLength;
    current.clear();
    for (const Strip& s : strips) {
      Vec3 a = pose.position + pose.right * s.fromAcross + pose.up * s.fromHeight;
      Vec3 b = pose.position + pose.right * s.toAcross + pose.up * s.toHeight;
      Vec3 normal = platform::cross(pose.forward, b - a);
      current.push_back(out.vertex(a, normal, s.color, 0, v));
      current.push_back(out.vertex(b, normal, s.color, 1, v));
    }
    if (r > 0)
      for (size_t s = 0; s < strips.size(); ++s)
        out.quad(previous[2 * s], current[2 * s], current[2 * s + 1], previous[2 * s + 1]);
    std::swap(previous, current);
  }
  return mesh;
}

}  // namespace content
