/*
 * Sweeps a cross-section of five strips (verge, kerb, asphalt, kerb, verge) along the given rings.
 * Each ring adds two vertices per strip, and quads join them to the previous ring's. Strips do not
 * share vertices, because neighbours differ in normal, colour and place in the picture. The rings
 * must come in order along the lap.
 */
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

constexpr float kUvLength = 10.0f;            // metres of road per texture repeat
constexpr float kStripedKerbRadius = 250.0f;  // bends tighter than this get red-white kerbs

struct Strip {
  float fromAcross, fromHeight, toAcross, toHeight;  // left edge to right edge
  Color color;
  float fromU, toU;  // where in the road's picture (road_atlas)
};

}  // namespace

platform::Mesh roadMesh(const CentreLine& line, const std::vector<float>& rings) {
  const float half = line.roadWidth() / 2;
  const float kerbOut = half + kKerbWidth;
  const float edge = barrierOffset(line.roadWidth());
  const Color asphalt{0.7f, 0.7f, 0.7f, 1}, striped{1, 1, 1, 1}, plain{0.72f, 0.72f, 0.7f, 1},
      verge{0.45f, 0.5f, 0.35f, 1};
  using namespace road_atlas;
  // Start and end U are equal for verges and plain kerbs, so they read a single column of the
  // picture.
  const float plainU = (kPlainFrom + kPlainTo) / 2;
  std::array<Strip, 5> strips = {{
      {-edge, kKerbHeight, -kerbOut, kKerbHeight, verge, plainU, plainU},
      {-kerbOut, kKerbHeight, -half, 0, plain, plainU, plainU},
      {-half, 0, half, 0, asphalt, kAsphaltFrom, kAsphaltTo},
      {half, 0, kerbOut, kKerbHeight, plain, plainU, plainU},
      {kerbOut, kKerbHeight, edge, kKerbHeight, verge, plainU, plainU},
  }};

  platform::Mesh mesh;
  MeshBuilder out(mesh);
  std::vector<uint32_t> previous, current;
  for (size_t r = 0; r < rings.size(); ++r) {
    const Pose pose = line.poseAt(rings[r]);
    // v grows with distance and is not wrapped: 25 m gives 2.5. The closing ring therefore needs
    // its own vertices, although it lies on the first.
    const float v = rings[r] / kUvLength;
    // Kerbs: red and white blocks on the bends, plain concrete on the straights.
    const bool bend = line.radiusAt(rings[r]) < kStripedKerbRadius;
    for (size_t k : {size_t{1}, size_t{3}}) {
      strips[k].color = bend ? striped : plain;
      // The left kerb runs from outside to inside and the right one from inside to outside, so U
      // is mirrored to put kKerbTo on the outer edge of both.
      strips[k].fromU = bend ? (k == 1 ? kKerbTo : kKerbFrom) : plainU;
      strips[k].toU = bend ? (k == 1 ? kKerbFrom : kKerbTo) : plainU;
    }
    current.clear();
    for (const Strip& s : strips) {
      Vec3 a = pose.position + pose.right * s.fromAcross + pose.up * s.fromHeight;
      Vec3 b = pose.position + pose.right * s.toAcross + pose.up * s.toHeight;
      // Forward crossed with the left-to-right edge points up out of the road, and the quads turn
      // their front to it.
      Vec3 normal = platform::cross(pose.forward, b - a);
      current.push_back(out.vertex(a, normal, s.color, s.fromU, v));
      current.push_back(out.vertex(b, normal, s.color, s.toU, v));
    }
    if (r > 0)
      for (size_t s = 0; s < strips.size(); ++s)
        out.quad(previous[2 * s], current[2 * s], current[2 * s + 1], previous[2 * s + 1]);
    // Keeps this ring's indices for the next pass and reuses the other buffer.
    std::swap(previous, current);
  }
  return mesh;
}

}  // namespace content
