#pragma once
// The scenery beside a track, by its style and recipe: palms, beach huts, rocks and one
// lighthouse by the coast; pines, firs, logs and rocks in the forest. Placed from the recipe's
// seed (the same track always gets the same scenery) outside the barriers, clear of every part
// of the road, standing on the ground. Vertex-coloured, in the track's own frame.

#include "platform/render/mesh.h"

namespace content {

struct TrackGeometry;

platform::Mesh sceneryMesh(const TrackGeometry& track);

}  // namespace content
