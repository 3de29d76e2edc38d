#pragma once
// The centre line's closest approach found by comparing every pair of samples: slow, plainly
// right, and the answer the fast search must give exactly.

#include <cmath>
#include <optional>

#include "content/track/track_geometry.h"
#include "content/track/track_validation.h"

namespace content_test {

inline std::optional<content::CloseApproach> closestApproachOfEveryPair(
    const content::TrackGeometry& t, const content::TrackLimits& limits) {
  const content::CentreLine& line = t.centreLine;
  const auto& s = line.samples();
  const float clearance = limits.clearanceWidths * t.plan.roadWidth;
  const float neighbourhood = 2 * clearance;
  float closest = clearance;
  std::optional<content::CloseApproach> found;
  for (size_t i = 0; i < s.size(); ++i)
    for (size_t j = i + 1; j < s.size(); ++j) {
      if (line.separation(s[i].distance, s[j].distance) < neighbourhood) continue;
      const float dx = s[i].position.x - s[j].position.x, dz = s[i].position.z - s[j].position.z;
      const float apart = std::sqrt(dx * dx + dz * dz);
      if (apart < closest) {
        closest = apart;
        found = content::CloseApproach{i, j, apart};
      }
    }
  return found;
}

}  // namespace content_test
