/*
 * Prepares a finished track for drawing. The long meshes and the scenery are cut into pieces,
 * while the backdrop and the start gantry are built here from the ground's bounds and the pose at
 * distance 0. Everything ends up as shared, constant meshes, and the track passed in is left
 * unchanged.
 */
#include "content/track/track_look.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/model/model_kit.h"
#include "content/track/mesh_chunks.h"
#include "content/track/road_profile.h"
#include "content/track/scenery.h"
#include "content/track/track_geometry.h"

namespace content {

using platform::Color;
using platform::Mesh;
using platform::SharedMesh;
using platform::Vec3;

namespace {

// Takes the list by value so that each mesh can be moved into its shared pointer instead of
// copied; the order is kept.
std::vector<SharedMesh> share(std::vector<Mesh> meshes) {
  std::vector<SharedMesh> out;
  for (Mesh& m : meshes) out.push_back(std::make_shared<const Mesh>(std::move(m)));
  return out;
}

// Everything beyond the ground grid: a sea below the lowest ground for the coast, a dark plain
// ringed by hills for the forest. One mesh, vertex-coloured (the sea's picture adds the waves).
Mesh backdrop(const TrackGeometry& track) {
  Mesh m;
  // The bounds start inside out, so the first vertex replaces all of them.
  float lowest = 1e9f, x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (const Vec3& v : track.ground.vertices) {
    lowest = std::min(lowest, v.y);
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    z0 = std::min(z0, v.z);
    z1 = std::max(z1, v.z);
  }
  // One metre below the lowest ground vertex, so the plane cannot cut through the ground mesh.
  const Vec3 centre{(x0 + x1) / 2, lowest - 1.0f, (z0 + z1) / 2};
  const float half = 3000;
  const bool coast = track.plan.style == TrackStyle::coast;
  const Color plain = coast ? Color{0.16f, 0.42f, 0.6f, 1} : Color{0.14f, 0.27f, 0.13f, 1};
  // The plane, as a fan round its centre so that fog and light vary across it.
  const uint32_t mid = static_cast<uint32_t>(m.vertices.size());
  // Keeps the vertex arrays in step: one normal and one colour per vertex, but two uv numbers. The
  // uvs come from the position and grow by 1 every 40 m, so the picture's scale does not depend on
  // the plane's size.
  auto vertex = [&](Vec3 p, Color c) {
    m.vertices.push_back(p);
    m.normals.push_back(Vec3::up());
    m.colors.push_back(c);
    m.uvs.push_back(p.x / 40);
    m.uvs.push_back(p.z / 40);
  };
  vertex(centre, plain);
  constexpr int kRim = 12;
  for (int i = 0; i < kRim; ++i) {
    const float a = 2 * platform::kPi * i / kRim;
    vertex(centre + Vec3{std::cos(a), 0, std::sin(a)} * half, plain);
  }
  for (int i = 0; i < kRim; ++i) {
    // The remainder closes the fan: for i = 11 the last rim vertex is joined to the first.
    uint32_t a = mid + 1 + i, b = mid + 1 + (i + 1) % kRim;
    const Vec3 face =
        platform::cross(m.vertices[a] - m.vertices[mid], m.vertices[b] - m.vertices[mid]);
    // Orders the corners so that the triangle faces up, in agreement with its normals.
    if (face.y < 0) std::swap(a, b);
    m.indices.insert(m.indices.end(), {mid, a, b});
  }
  if (!coast) {
    ModelKit k(m);
    // Measured from the wider side of the ground: 1000 by 600 m gives 500 + 350 = 850 m.
    const float ring = std::max(x1 - x0, z1 - z0) / 2 + 350;
    for (int i = 0; i < 16; ++i) {
      // Fixed arithmetic instead of random numbers gives every forest the same uneven ring. The
      // gaps between hills repeat as 1.37, 1.37 and 0.26 of an even step.
      const float a = 2 * platform::kPi * (i + 0.37f * (i % 3)) / 16;
      // The remainders give radii from 220 to 310 m and heights of 70, 95, 120 or 145 m.
      const float r = 220 + 90 * ((i * 7) % 5) / 4.0f, h = 70 + 25 * ((i * 3) % 4);
      const Vec3 at = centre + Vec3{std::cos(a), 0, std::sin(a)} * (ring + r * 0.6f);
      k.tube(at, at + Vec3{0, h, 0}, r, r * 0.15f, 9,
             i % 2 ? Color{0.17f, 0.3f, 0.2f, 1} : Color{0.2f, 0.34f, 0.22f, 1});
    }
  }
  return m;
}

struct Gantry {
  Mesh frame, banner, lamps;
};

// Posts beside the barriers at the start line, a beam over the road with five start lamps
// facing the grid, and the chequered finish banner that hangs under the beam.
Gantry gantry(const TrackGeometry& track) {
  Gantry g;
  const Pose line = track.poseAt(0);
  // The post's 0.35 m radius leaves 0.55 m to the barrier's inner face, more than the barrier's
  // 0.4 m thickness, so the two do not touch.
  const float reach = road_profile::barrierOffset(line.width) + 0.9f;
  ModelKit frame(g.frame), lamps(g.lamps);
  // Works in the road's own axes, so the gantry leans with any banking at the line. Negative
  // `along` is the side of the start grid.
  auto local = [&](float across, float up, float along) {
    return line.position + line.right * across + line.up * up + line.forward * along;
  };
  const Color truss{0.22f, 0.23f, 0.26f, 1}, accent{0.85f, 0.1f, 0.1f, 1};
  for (float s : {-1.0f, 1.0f}) {
    frame.tube(local(s * reach, -0.5f, 0), local(s * reach, 7.6f, 0), 0.35f, 0.3f, 8, truss);
    frame.box(local(s * reach, 0.2f, 0), {1.2f, 0.4f, 1.2f}, truss);
  }
  // The beam is built square to the line; lay it along `right`.
  const Vec3 a = local(-reach, 7.0f, 0), b = local(reach, 7.0f, 0);
  frame.tube(a, b, 0.45f, 0.45f, 4, truss);
  frame.tube(local(-reach, 7.55f, 0), local(reach, 7.55f, 0), 0.12f, 0.12f, 4, accent);
  for (int i = 0; i < 5; ++i) {
    // Centres run from -2.2 to 2.2 m, and boxes 0.9 m wide leave gaps of 0.2 m.
    const float across = (i - 2) * 1.1f;
    frame.box(local(across, 6.3f, -0.35f), {0.9f, 0.9f, 0.3f}, {0.05f, 0.05f, 0.06f, 1});
    // The housing's front face is at -0.5, so the lamp sits on it and sticks out 0.06 m towards
    // the grid.
    lamps.tube(local(across, 6.3f, -0.5f), local(across, 6.3f, -0.56f), 0.32f, 0.32f, 8,
               Color::white());
  }
  // The banner, with its picture across the road.
  const float w = line.width + 2, h = 1.2f;
  // The banner hangs between 4.9 and 6.1 m above the road.
  const Vec3 c = line.position + line.up * 5.5f;
  const Vec3 corners[4] = {
      c - line.right * (w / 2) - line.up * (h / 2), c + line.right * (w / 2) - line.up * (h / 2),
      c + line.right * (w / 2) + line.up * (h / 2), c - line.right * (w / 2) + line.up * (h / 2)};
  // u grows by 1 every 4 m, so the squares keep their size on any road: a 14 m banner ends at 3.5.
  const float us[4] = {0, w / 4, w / 4, 0}, vs[4] = {1, 1, 0, 0};
  // Each face has its own four vertices because the normals are opposite; they stand 0.2 m either
  // side of the line.
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 n = line.forward * side;
    const uint32_t base = static_cast<uint32_t>(g.banner.vertices.size());
    for (int i = 0; i < 4; ++i) {
      g.banner.vertices.push_back(corners[i] + n * 0.2f);
      g.banner.normals.push_back(n);
      g.banner.colors.push_back(Color::white());
      // Seen from the other side, left and right change places, so u is reversed there to keep the
      // picture the same way round.
      g.banner.uvs.push_back(side > 0 ? us[i] : w / 4 - us[i]);
      g.banner.uvs.push_back(vs[i]);
    }
    uint32_t t[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    const Vec3 face = platform::cross(corners[1] - corners[0], corners[2] - corners[0]);
    // Both faces use the same corner order, so it suits only one of them; the other has its
    // triangles turned round.
    if (platform::dot(face, n) < 0) {
      std::swap(t[1], t[2]);
      std::swap(t[4], t[5]);
    }
    g.banner.indices.insert(g.banner.indices.end(), t, t + 6);
  }
  return g;
}

}  // namespace

TrackLook buildLook(const TrackGeometry& track) {
  TrackLook look;
  look.road = share(chunksAlong(track.road, kChunkSpan));
  look.leftBarrier = share(chunksAlong(track.leftBarrier, kChunkSpan));
  look.rightBarrier = share(chunksAlong(track.rightBarrier, kChunkSpan));
  const GroundGrid& grid = track.groundGrid;
  // A tile is a whole number of ground cells, so tile borders fall on cell borders: 40 m cells
  // give 7 per tile, 280 m. Cells larger than the span still get one per tile.
  const float cells = std::max(1.0f, std::floor(kChunkSpan / grid.cellSize()));
  look.ground =
      share(chunksByTile(track.ground, grid.originX(), grid.originZ(), cells * grid.cellSize()));
  look.scenery =
      share(chunksByTile(sceneryMesh(track), grid.originX(), grid.originZ(), kSceneryTile));
  look.backdrop = std::make_shared<const Mesh>(backdrop(track));
  // Not const, because its three meshes are moved out below.
  Gantry g = gantry(track);
  look.gantry = std::make_shared<const Mesh>(std::move(g.frame));
  look.gantryBanner = std::make_shared<const Mesh>(std::move(g.banner));
  look.startLamps = std::make_shared<const Mesh>(std::move(g.lamps));
  return look;
}

}  // namespace content
