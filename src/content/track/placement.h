#pragma once
// Placing things along the track, e.g. pickups.

#include <vector>

#include "content/track/pose.h"

namespace content {

class CentreLine;

// `count` poses spaced evenly from distance `from` to `to`, both ends included (one pose: the
// middle); `to` below `from` runs across the start line. Each is moved `across` metres to the
// right of the centre line (negative: left).
std::vector<Pose> spreadAlong(const CentreLine& line, int count, float from, float to,
                              float across = 0);

}  // namespace content
