#pragma once
// Cuts a long mesh into pieces for drawing, so that the camera's view skips what is behind it.
// Every triangle lands in exactly one piece, unchanged and in its order; a piece carries only
// the vertices it uses. Collision keeps the whole mesh.

#include <vector>

#include "platform/render/mesh.h"

namespace content {

// Triangles in their order, a new piece whenever the piece's ground-plan box (x and z) would
// grow wider or longer than `maxSpan`: for strips built along the lap.
std::vector<platform::Mesh> chunksAlong(const platform::Mesh& mesh, float maxSpan);

// Triangles binned by the square tile (origin x0, z0, side `tile`) their centre lies in: for
// grids. A grid whose cells tile `tile` exactly keeps every piece within one tile.
std::vector<platform::Mesh> chunksByTile(const platform::Mesh& mesh, float x0, float z0,
                                         float tile);

}  // namespace content
