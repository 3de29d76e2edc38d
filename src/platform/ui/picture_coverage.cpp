/*
 * Cuts a picture into a coarse grid and marks the cells where alpha may show. of() does the scan;
 * cached() keeps one result per picture address on each thread and scans again when the owner or
 * the version no longer matches. A picture edited in place must therefore raise its version, or
 * the old grid is returned.
 */
#include "platform/ui/picture_coverage.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace platform {

PictureCoverage PictureCoverage::of(const Picture& picture, int cells) {
  PictureCoverage c;
  const int w = picture.width, h = picture.height;
  // A picture without area, or with fewer than four bytes per texel, gives the empty grid with 0
  // columns, so the scan below stays inside the pixels.
  if (w <= 0 || h <= 0 || cells <= 0 ||
      picture.pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    return c;
  c.columns = std::min(cells, w);
  c.rows = std::min(cells, h);
  c.used.assign(static_cast<size_t>(c.columns) * static_cast<size_t>(c.rows), 0);
  // Cell i spans texels [i * w / columns, (i + 1) * w / columns); a filtered sample inside it
  // reads at most one texel beyond either edge.
  auto span = [](int i, int cellsAcross, int texels, int& first, int& last) {
    // With 100 texels in 32 cells, cell 1 covers 3.125 to 6.25 and scans texels 2 to 7.
    first = std::max(0, i * texels / cellsAcross - 1);
    last = std::min(texels - 1, ((i + 1) * texels + cellsAcross - 1) / cellsAcross);
  };
  for (int row = 0; row < c.rows; ++row) {
    int y0, y1;
    span(row, c.rows, h, y0, y1);
    for (int column = 0; column < c.columns; ++column) {
      int x0, x1;
      span(column, c.columns, w, x0, x1);
      bool any = false;
      for (int y = y0; y <= y1 && !any; ++y)
        for (int x = x0; x <= x1 && !any; ++x)
          any = picture.pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) +
                                static_cast<size_t>(x)) *
                                   4 +
                               3] != 0;
      c.used[static_cast<size_t>(row) * static_cast<size_t>(c.columns) +
             static_cast<size_t>(column)] = any ? 1 : 0;
    }
  }
  return c;
}

const PictureCoverage& PictureCoverage::cached(const SharedPicture& picture) {
  struct Entry {
    std::weak_ptr<Picture> owner;
    uint64_t version = 0;
    PictureCoverage coverage;
  };
  thread_local std::unordered_map<const Picture*, Entry> cache;
  static const PictureCoverage none;
  if (!picture) return none;
  auto it = cache.find(picture.get());
  // A freed picture's address can come back for another one: the owner tells them apart.
  if (it != cache.end() && it->second.owner.lock() == picture &&
      it->second.version == picture->version)
    return it->second.coverage;
  // Only entries whose picture is gone are dropped, so with more than 256 living pictures the map
  // keeps growing.
  if (cache.size() >= 256)
    std::erase_if(cache, [](const auto& kv) { return kv.second.owner.expired(); });
  Entry& e = cache[picture.get()];
  e.owner = picture;
  e.version = picture->version;
  e.coverage = of(*picture, kCells);
  return e.coverage;
}

}  // namespace platform
