/*
 * Builds a height grid around the lap and turns it into a coloured mesh. around() sizes the grid,
 * fills it with a smooth blend of the track's elevation, then pushes corners down wherever the
 * road passes over. heightAt(), lowerUnder() and mesh() all split a cell along the same diagonal,
 * so the queried height, the clearance and the drawn surface agree. Change the split in all three
 * together.
 */
#include "content/track/ground_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "content/track/centre_line.h"
#include "content/track/mesh_builder.h"
#include "content/track/road_profile.h"

namespace content {

using platform::Vec3;

GroundGrid GroundGrid::around(const CentreLine& line, const GroundRules& rules) {
  const auto& samples = line.samples();
  float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
  for (const CentreLineSample& s : samples) {
    minX = std::min(minX, s.position.x);
    maxX = std::max(maxX, s.position.x);
    minZ = std::min(minZ, s.position.z);
    maxZ = std::max(maxZ, s.position.z);
  }
  GroundGrid g;
  const float spanX = maxX - minX + 2 * rules.margin, spanZ = maxZ - minZ + 2 * rules.margin;
  // The longer side sets the cell size, but never below minCell: with the default rules a 1300 m
  // span gives cells of about 40.6 m, while 500 m would give 15.6 m and so uses 20 m.
  g.cell_ = std::max(rules.minCell, std::max(spanX, spanZ) / rules.maxCells);
  g.columns_ = static_cast<int>(std::ceil(spanX / g.cell_));
  g.rows_ = static_cast<int>(std::ceil(spanZ / g.cell_));
  // Rounding up to whole cells makes the grid larger than the span; centring it shares the surplus
  // between both sides.
  g.x0_ = (minX + maxX) / 2 - g.columns_ * g.cell_ / 2;
  g.z0_ = (minZ + maxZ) / 2 - g.rows_ * g.cell_ / 2;
  // Heights sit on cell corners, so there is one more per row and column than there are cells.
  g.heights_.assign((g.columns_ + 1) * (g.rows_ + 1), 0);

  // Far from the track: an inverse-distance blend of its elevation.
  const size_t stride = 4;
  for (int j = 0; j <= g.rows_; ++j)
    for (int i = 0; i <= g.columns_; ++i) {
      const float x = g.x0_ + i * g.cell_, z = g.z0_ + j * g.cell_;
      double sum = 0, weights = 0;
      for (size_t k = 0; k < samples.size(); k += stride) {
        const Vec3 p = samples[k].position;
        // The added 100 keeps the weight finite right above a sample. Weights fall with the fourth
        // power of distance: 1e-4 at 0 m, 1e-6 at 30 m.
        double d2 = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z) + 100.0;
        double w = 1.0 / (d2 * d2);
        sum += w * p.y;
        weights += w;
      }
      g.at(i, j) = static_cast<float>(sum / weights) - rules.drop;
    }

  // Near it: under every point of the road, verges and barrier feet.
  const float reach =
      road_profile::barrierOffset(line.roadWidth()) + road_profile::kBarrierThickness;
  // Steps across are at most 3 m: a reach of 10 m gives 7 steps, so 8 points from the left edge to
  // the right.
  const int across = static_cast<int>(std::ceil(2 * reach / 3.0f));
  // This pass must follow the blend, because lowerUnder() takes the minimum with the height
  // already stored. Where two stretches of road share a corner, the lower one wins.
  for (const CentreLineSample& s : samples) {
    const Pose pose = line.poseAt(s.distance);
    for (int a = 0; a <= across; ++a) {
      const Vec3 p = pose.position + pose.right * (-reach + 2 * reach * a / across);
      g.lowerUnder(p.x, p.z, p.y - rules.clearance);
    }
  }
  return g;
}

void GroundGrid::locate(float x, float z, int* i, int* j, float* fx, float* fz) const {
  // Points outside are clamped to the border. On the far edge the index stays in the last cell
  // with a fraction of 1, so the i + 1 and j + 1 corners exist: with 25 columns, gx = 25 gives i =
  // 24, fx = 1.
  const float gx = std::clamp((x - x0_) / cell_, 0.0f, static_cast<float>(columns_));
  const float gz = std::clamp((z - z0_) / cell_, 0.0f, static_cast<float>(rows_));
  *i = std::min(static_cast<int>(gx), columns_ - 1);
  *j = std::min(static_cast<int>(gz), rows_ - 1);
  *fx = gx - *i;
  *fz = gz - *j;
}

// Each cell is split along its diagonal from (i, j) to (i + 1, j + 1).
float GroundGrid::heightAt(float x, float z) const {
  int i, j;
  float fx, fz;
  locate(x, z, &i, &j, &fx, &fz);
  const float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
  // The plane through corners (0,0), (1,0) and (1,1). With heights 0, 2 and 6, fx = 0.5 and fz =
  // 0.25 give 0 + 1 + 1 = 2. On the diagonal both formulas give the same height, so the surface
  // has no step.
  if (fx >= fz) return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
  return h00 + (h11 - h01) * fx + (h01 - h00) * fz;
}

// A height inside a triangle is a weighted average of its three corners, so capping those three is
// enough. Corners are shared, so neighbouring triangles may sink too.
void GroundGrid::lowerUnder(float x, float z, float height) {
  int i, j;
  float fx, fz;
  locate(x, z, &i, &j, &fx, &fz);
  auto lower = [&](int a, int b) { at(a, b) = std::min(at(a, b), height); };
  lower(i, j);
  lower(i + 1, j + 1);
  if (fx >= fz)
    lower(i + 1, j);
  else
    lower(i, j + 1);
}

namespace {

// Smooth noise 0..1 on a lattice of `scale` metres, the same for the same place.
float blotch(float x, float z, float scale) {
  auto hash = [](int i, int j) {
    uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffff) / 65535.0f;
  };
  const float gx = x / scale, gz = z / scale;
  // floor rather than a plain cast, which would round toward zero and merge the cells on either
  // side of it.
  const int i = static_cast<int>(std::floor(gx)), j = static_cast<int>(std::floor(gz));
  float fx = gx - i, fz = gz - j;
  // Smoothstep flattens the slope at lattice points, which hides creases between noise cells.
  fx = fx * fx * (3 - 2 * fx);
  fz = fz * fz * (3 - 2 * fz);
  const float a = hash(i, j) + (hash(i + 1, j) - hash(i, j)) * fx;
  const float b = hash(i, j + 1) + (hash(i + 1, j + 1) - hash(i, j + 1)) * fx;
  return a + (b - a) * fz;
}

platform::Color mix(platform::Color a, platform::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

platform::Mesh GroundGrid::mesh(const GroundPalette& palette) const {
  platform::Mesh mesh;
  MeshBuilder out(mesh);
  constexpr float kUvTile = 10.0f;
  // Width of the colour fade in cells: a 30 by 20 grid has a rim of 4, so a corner 2 cells in is
  // half far, half near.
  const float rim = std::max(3.0f, static_cast<float>(std::min(columns_, rows_)) / 5);
  for (int j = 0; j <= rows_; ++j)
    for (int i = 0; i <= columns_; ++i) {
      const float edge =
          static_cast<float>(std::min(std::min(i, columns_ - i), std::min(j, rows_ - j)));
      const float x = x0_ + i * cell_, z = z0_ + j * cell_;
      platform::Color color = mix(palette.far, palette.near, std::clamp(edge / rim, 0.0f, 1.0f));
      // The weights add up to 1, so spot stays within 0..1. Below 0.45 no patch colour shows; from
      // 0.77 it is capped at 80%.
      const float spot = blotch(x, z, 90) * 0.7f + blotch(x + 500, z - 300, 31) * 0.3f;
      color = mix(color, palette.patch, std::clamp((spot - 0.45f) * 2.5f, 0.0f, 0.8f));
      // Slope from the neighbours on both sides; at the border one neighbour is the corner itself,
      // and spanX and spanZ shrink to a single cell to match.
      const float dx = at(std::min(i + 1, columns_), j) - at(std::max(i - 1, 0), j);
      const float dz = at(i, std::min(j + 1, rows_)) - at(i, std::max(j - 1, 0));
      const float spanX = (std::min(i + 1, columns_) - std::max(i - 1, 0)) * cell_;
      const float spanZ = (std::min(j + 1, rows_) - std::max(j - 1, 0)) * cell_;
      const Vec3 p{x, at(i, j), z};
      out.vertex(p, {-dx / spanX, 1, -dz / spanZ}, color, p.x / kUvTile, p.z / kUvTile);
    }
  // Must match the order of the vertex loop above, row by row.
  auto index = [&](int i, int j) { return static_cast<uint32_t>(j * (columns_ + 1) + i); };
  for (int j = 0; j < rows_; ++j)
    for (int i = 0; i < columns_; ++i) {
      out.triangle(index(i, j), index(i + 1, j), index(i + 1, j + 1));
      out.triangle(index(i, j), index(i + 1, j + 1), index(i, j + 1));
    }
  return mesh;
}

}  // namespace content
