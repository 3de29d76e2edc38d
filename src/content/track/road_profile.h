#pragma once
// The road's cross-section, shared by the meshes and by whatever is placed beside the road.

namespace content::road_profile {

constexpr float kKerbWidth = 1.0f;      // beyond each asphalt edge
constexpr float kKerbHeight = 0.08f;    // the kerb rises outward to this
constexpr float kShoulderWidth = 1.5f;  // flat verge between kerb and barrier
constexpr float kBarrierThickness = 0.4f;

// From the centre line to the inner face of a barrier.
constexpr float barrierOffset(float roadWidth) {
  return roadWidth / 2 + kKerbWidth + kShoulderWidth;
}

}  // namespace content::road_profile

// How the road's picture ("road-surface", made in world_pictures) is laid out across u: the
// asphalt with its edge lines and centre dashes, the kerbs' red and white blocks, and a plain
// light strip for verges and plain kerbs. v repeats every 10 m along the road.
namespace content::road_atlas {

constexpr float kAsphaltFrom = 0.0f, kAsphaltTo = 0.7f;
constexpr float kKerbFrom = 0.72f, kKerbTo = 0.84f;
constexpr float kPlainFrom = 0.88f, kPlainTo = 1.0f;
constexpr float kKerbBlocksPerRepeat = 4;  // 2.5 m blocks

}  // namespace content::road_atlas
