/*
 * Turns a built navigation surface into one run of bytes and back, and hands single tiles to
 * Detour. toBytes writes through Writer and fromBytes reads through Reader in the same order and
 * widths, so a change to one needs the same change in the other and a new cache format version.
 * fromBytes stops at the first short read or inconsistent value, so a caller gets a whole surface
 * or nothing.
 */
#include "platform/nav/nav_mesh_tiles.h"

#include <cstring>

namespace platform {

namespace {

// A tile's data is exactly as long as the counts in its header say, as Detour lays it out.
bool tileLayoutFits(std::span<const unsigned char> data) {
  // Copied out rather than cast in place, since a span of bytes promises no alignment.
  dtMeshHeader h;
  if (data.size() < sizeof h) return false;
  std::memcpy(&h, data.data(), sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
  const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // A negative count would become huge in the unsigned sums below; the cap keeps them far from
  // overflowing 64 bits.
  for (int c : counts)
    if (c < 0 || c > (1 << 24)) return false;
  // Rounds up: 10 bytes count as 12, while 12 stay 12.
  auto part = [](uint64_t bytes, int count) {  // aligned to 4 bytes, as Detour packs them
    return (bytes * static_cast<uint64_t>(count) + 3) & ~uint64_t{3};
  };
  const uint64_t need = part(sizeof(dtMeshHeader), 1) + part(sizeof(float) * 3, h.vertCount) +
                        part(sizeof(dtPoly), h.polyCount) + part(sizeof(dtLink), h.maxLinkCount) +
                        part(sizeof(dtPolyDetail), h.detailMeshCount) +
                        part(sizeof(float) * 3, h.detailVertCount) + part(4, h.detailTriCount) +
                        part(sizeof(dtBVNode), h.bvNodeCount) +
                        part(sizeof(dtOffMeshConnection), h.offMeshConCount);
  return need == data.size();
}

class Writer {
 public:
  // The argument's type sets how many bytes are written, hence the fixed-width casts in toBytes.
  template <class T>
  void value(T v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
  }
  std::vector<unsigned char> out;
};

class Reader {
 public:
  explicit Reader(std::span<const unsigned char> in) : in_(in) {}
  template <class T>
  bool value(T& v) {
    // at_ never passes the end, so the subtraction cannot wrap, as at_ plus a huge size could.
    if (in_.size() - at_ < sizeof v) return false;
    std::memcpy(&v, in_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool bytes(size_t n, std::vector<unsigned char>& v) {
    // Checked before the copy, so a damaged size fails without a large allocation.
    if (in_.size() - at_ < n) return false;
    v.assign(in_.begin() + static_cast<std::ptrdiff_t>(at_),
             in_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return true;
  }
  bool atEnd() const { return at_ == in_.size(); }

 private:
  std::span<const unsigned char> in_;
  size_t at_ = 0;
};

}  // namespace

bool addTile(dtNavMesh& nav, std::span<const unsigned char> tile) {
  // DT_TILE_FREE_DATA makes Detour release the block with dtFree, so it has to come from dtAlloc.
  auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
  if (!copy) return false;
  std::memcpy(copy, tile.data(), tile.size());
  if (dtStatusFailed(
          nav.addTile(copy, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
    // Detour takes ownership only when the add succeeds.
    dtFree(copy);
    return false;
  }
  return true;
}

std::vector<unsigned char> toBytes(const NavTiles& s) {
  Writer w;
  w.value(s.polygons);
  w.value(s.tileCount);
  for (float f : s.params.orig) w.value(f);
  w.value(s.params.tileWidth);
  w.value(s.params.tileHeight);
  w.value(static_cast<int32_t>(s.params.maxTiles));
  w.value(static_cast<int32_t>(s.params.maxPolys));
  w.value(static_cast<uint32_t>(s.tiles.size()));
  for (const auto& t : s.tiles) {
    w.value(static_cast<uint32_t>(t.size()));
    w.out.insert(w.out.end(), t.begin(), t.end());
  }
  return std::move(w.out);
}

std::optional<NavTiles> fromBytes(std::span<const unsigned char> in) {
  Reader r(in);
  NavTiles s;
  int32_t maxTiles = 0, maxPolys = 0;
  uint32_t count = 0;
  if (!r.value(s.polygons) || !r.value(s.tileCount)) return std::nullopt;
  for (float& f : s.params.orig)
    if (!r.value(f)) return std::nullopt;
  if (!r.value(s.params.tileWidth) || !r.value(s.params.tileHeight) || !r.value(maxTiles) ||
      !r.value(maxPolys) || !r.value(count))
    return std::nullopt;
  s.params.maxTiles = maxTiles;
  s.params.maxPolys = maxPolys;
  // maxTiles is known to be positive before its cast, and the negated comparisons also refuse NaN.
  if (maxTiles <= 0 || maxPolys <= 0 || count > static_cast<uint32_t>(maxTiles) ||
      s.tileCount != count || !(s.params.tileWidth > 0) || !(s.params.tileHeight > 0))
    return std::nullopt;
  // Summed in 64 bits: 256 tiles of 2^24 polygons make 2^32, which 32 bits would wrap to 0.
  uint64_t polygons = 0;
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<unsigned char>& t = s.tiles.emplace_back();
    uint32_t size = 0;
    // The layout check comes last and guarantees the full header that is copied out next.
    if (!r.value(size) || !r.bytes(size, t) || !tileLayoutFits(t)) return std::nullopt;
    dtMeshHeader h;
    std::memcpy(&h, t.data(), sizeof h);
    polygons += static_cast<uint64_t>(h.polyCount);
  }
  // A build keeps only surfaces with polygons, and counts them all.
  if (!r.atEnd() || count == 0 || polygons != s.polygons) return std::nullopt;
  return s;
}

}  // namespace platform
