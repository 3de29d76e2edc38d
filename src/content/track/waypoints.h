#pragma once
// Points along the centre line for AI riders and lap progress.

#include <vector>

#include "platform/core/math.h"

namespace content {

class CentreLine;

struct Waypoint {
  float distance = 0;
  platform::Vec3 position;
};

// Evenly spaced as close to `spacing` as a whole number of gaps allows; waypoint 0 is on the
// start line and the gap from the last one back to it is one of the gaps.
std::vector<Waypoint> placeWaypoints(const CentreLine& line, float spacing);

}  // namespace content
