/*
 * Adds up the segments of the closed loop; without waypoints the sum is 0.
 */
#include "shared/WaypointContainer.h"

float WaypointContainer::lapLength() const {
  float total = 0;
  for (size_t i = 0; i < waypoints.size(); ++i)
    total += platform::distance(waypoints[i], waypoints[(i + 1) % waypoints.size()]);
  return total;
}
