#pragma once
// The ground around a track: a coarse height grid that follows the track's elevation and stays
// below the road, verges and barrier feet everywhere.

#include <vector>

#include "platform/render/mesh.h"

namespace content {

class CentreLine;

struct GroundRules {
  float margin = 150;       // metres beyond the track's extent
  int maxCells = 32;        // along the longer side
  float minCell = 20;       // metres
  float drop = 0.5f;        // below the track, away from it
  float clearance = 0.35f;  // below any road point
};

// The ground's vertex colours: `near` by the track, `far` toward the grid's edges (the beach of a
// coast, the dark woods of a forest), `patch` in soft blotches over both.
struct GroundPalette {
  platform::Color near, far, patch;
};

class GroundGrid {
 public:
  GroundGrid() = default;
  static GroundGrid around(const CentreLine& line, const GroundRules& rules = {});

  // Height of the ground's surface; beyond the grid, that of its nearest edge.
  float heightAt(float x, float z) const;
  platform::Mesh mesh(const GroundPalette& palette) const;
  float cellSize() const { return cell_; }
  // The corner of cell (0, 0) and the grid's extent in cells.
  float originX() const { return x0_; }
  float originZ() const { return z0_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  float& at(int i, int j) { return heights_[j * (columns_ + 1) + i]; }
  float at(int i, int j) const { return heights_[j * (columns_ + 1) + i]; }
  // Keeps the ground of the triangle under (x, z) at or below `height`.
  void lowerUnder(float x, float z, float height);
  void locate(float x, float z, int* i, int* j, float* fx, float* fz) const;

  float x0_ = 0, z0_ = 0, cell_ = 1;
  int columns_ = 0, rows_ = 0;
  std::vector<float> heights_;
};

}  // namespace content
