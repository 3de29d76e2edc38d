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
