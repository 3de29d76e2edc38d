#pragma once
// Which parts of a picture show anything: the picture cut into a grid of cells, each marked
// used when a linearly filtered sample anywhere inside it can have alpha above zero (a texel
// round every cell is counted in). Drawing only the used cells of a picture leaves the same
// pixels as drawing all of it, with less to blend: what a software rasteriser pays for.
// Grids are remembered per picture and version, on the thread that asks.

#include <cstdint>
#include <vector>

#include "platform/render/texture_library.h"

namespace platform {

struct PictureCoverage {
  int columns = 0;            // cells across; 0 when the picture has no pixels
  int rows = 0;               // cells down, from the picture's top row
  std::vector<uint8_t> used;  // columns * rows, row by row from the top

  bool usedAt(int column, int row) const {
    return used[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                static_cast<size_t>(column)] != 0;
  }
  // At most `cells` cells each way (fewer for a picture narrower than that).
  static PictureCoverage of(const Picture& picture, int cells);
  // of(*picture, kCells), remembered while the picture and its version last.
  static const PictureCoverage& cached(const SharedPicture& picture);
  static constexpr int kCells = 32;
};

}  // namespace platform
