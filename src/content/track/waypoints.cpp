/*
 * Cuts the lap into equal gaps, at least four: 1010 m at spacing 20 rounds to 51 waypoints, about
 * 19.8 m apart.
 */
#include "content/track/waypoints.h"

#include <algorithm>
#include <cmath>

#include "content/track/centre_line.h"

namespace content {

std::vector<Waypoint> placeWaypoints(const CentreLine& line, float spacing) {
  const int count = std::max(4, static_cast<int>(std::lround(line.lapLength() / spacing)));
  std::vector<Waypoint> out;
  for (int i = 0; i < count; ++i) {
    const float d = line.lapLength() * i / count;
    out.push_back({d, line.poseAt(d).position});
  }
  return out;
}

}  // namespace content
