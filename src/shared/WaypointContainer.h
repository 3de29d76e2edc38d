#pragma once
// The track's ordered waypoints. A lap runs from waypoint 0 past the last one and back to 0.

#include <vector>

#include "platform/core/component.h"

class WaypointContainer : public platform::Component {
  KESTROVA_COMPONENT(WaypointContainer)
 public:
  std::vector<platform::Vec3> waypoints;  // world positions

  static void reflect(platform::TypeBuilder<WaypointContainer>& t) {
    t.field("waypoints", &WaypointContainer::waypoints);
  }

  size_t count() const { return waypoints.size(); }
  // Lap length, the closing segment from the last waypoint back to the first included.
  float lapLength() const;
};
