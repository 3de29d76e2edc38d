#pragma once
// What a track draws, made once per track file beside its geometry: the long meshes cut into
// pieces of at most kChunkSpan for culling (road, barriers, ground; collision keeps the whole
// meshes), the scenery merged into one mesh per tile, the backdrop beyond the ground (sea for the
// coast, a ring of hills for the forest) and the start gantry over the line.

#include <vector>

#include "platform/render/mesh.h"

namespace content {

struct TrackGeometry;

inline constexpr float kChunkSpan = 300.0f;    // metres, the widest a drawn piece of track gets
inline constexpr float kSceneryTile = 600.0f;  // metres, scenery merged per tile

struct TrackLook {
  std::vector<platform::SharedMesh> road, leftBarrier, rightBarrier, ground;
  std::vector<platform::SharedMesh> scenery;  // vertex-coloured, one material
  platform::SharedMesh backdrop;              // sea plane or hills
  platform::SharedMesh gantry;                // posts and beam, vertex-coloured
  platform::SharedMesh gantryBanner;          // the chequered banner, textured
  platform::SharedMesh startLamps;            // the five red lamps, glowing
};

TrackLook buildLook(const TrackGeometry& track);

}  // namespace content
