#pragma once
// The centre line's closest approach found by comparing every pair of samples: slow, plainly
// right, and the answer the fast search must give exactly.

#include <gtest/gtest.h>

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

// Whether the fast search and the reference agree exactly (the same pair, the same sum of the
// same floats); `found` is set when both found a pair.
inline ::testing::AssertionResult sameClosestApproach(const content::TrackGeometry& t,
                                                      const content::TrackLimits& limits,
                                                      bool& found) {
  const auto expected = closestApproachOfEveryPair(t, limits);
  const auto got = content::closestApproach(t, limits);
  found = got.has_value() && expected.has_value();
  if (got.has_value() != expected.has_value())
    return ::testing::AssertionFailure()
           << (got ? "found a pair the reference does not" : "missed the reference's pair");
  if (found && (got->first != expected->first || got->second != expected->second ||
                got->apart != expected->apart))
    return ::testing::AssertionFailure()
           << "samples " << got->first << "-" << got->second << " " << got->apart
           << " apart, the reference " << expected->first << "-" << expected->second << " "
           << expected->apart;
  return ::testing::AssertionSuccess();
}

}  // namespace content_test
