#pragma once
// A built surface as the disk cache keeps it: its counts, Detour's mesh parameters and each
// tile's Detour data in the order the tiles were added; to bytes and back. On the way back every
// tile is checked against Detour's own layout (magic, version, and a size that matches its
// header's counts), and a surface without polygons is refused.

#include <DetourNavMesh.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

struct NavTiles {
  uint32_t polygons = 0, tileCount = 0;
  dtNavMeshParams params{};
  std::vector<std::vector<unsigned char>> tiles;
};

std::vector<unsigned char> toBytes(const NavTiles& surface);
std::optional<NavTiles> fromBytes(std::span<const unsigned char> bytes);

// Adds a copy of the tile (the surface owns and frees it), so a build and a load hand Detour the
// same bytes in the same order.
bool addTile(dtNavMesh& mesh, std::span<const unsigned char> tile);

}  // namespace platform
