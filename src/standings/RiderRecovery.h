#pragma once
// Gets a computer rider out of trouble. It follows how far round the lap the rider has got; a
// rider that has crashed, made no progress for 4 s, been off the road for 2 s or fallen below the
// track is put back on the road at the point of the lap it had reached, facing along the lap and
// clear of other bikes. A rider that is stuck or rears up first backs off for a moment and tries
// again. The player's bike has its own respawn and is never handled here.

#include <cstddef>
#include <vector>

#include "platform/core/math.h"

class BikeControl;
class WaypointContainer;

class RiderRecovery {
 public:
  static constexpr float kStallSeconds = 4;
  static constexpr float kOffRoadSeconds = 2;
  static constexpr float kBelowTrack = 5;  // metres under the road at the rider's lap point
  static constexpr float kBackOffAfter = 1.5f;
  static constexpr float kBackOffSeconds = 1.2f;
  static constexpr float kRearingDegrees = 45;

  // Run once a frame while the rider drives. Returns true while the rider backs off: its
  // throttle, brake and steering are then set here and the driver leaves them alone.
  bool update(BikeControl& bike, const WaypointContainer& track, int& currentWaypoint, float dt);

  // How often the rider was put back on the road.
  int resets() const { return resets_; }

 private:
  struct LapPoint {
    size_t segment = 0;  // from waypoint `segment` to the next
    float t = 0;         // 0..1 along it
    float lapDistance = 0;
  };
  void measure(const WaypointContainer& track);
  LapPoint nearest(const WaypointContainer& track, platform::Vec3 p) const;
  static float offLine(const WaypointContainer& track, const LapPoint& at, platform::Vec3 p);
  LapPoint backFrom(const WaypointContainer& track, LapPoint at, float metres) const;
  void resetOntoRoad(BikeControl& bike, const WaypointContainer& track, int& currentWaypoint);
  bool onRoad(BikeControl& bike);

  std::vector<float> starts_;  // lap distance at each waypoint
  float lapLength_ = 0;
  bool started_ = false;
  size_t hint_ = 0;
  float lapPosition_ = 0;
  float progress_ = 0;  // metres round the lap since the start, signed
  float best_ = 0;
  LapPoint reached_;  // the furthest point of the lap reached on the road
  float sinceAdvance_ = 0;
  float offRoad_ = 0;
  float sinceGroundLook_ = 0;
  bool onRoad_ = true;
  bool wasCrashed_ = false;
  float backingOff_ = 0;    // seconds of backing off left
  bool backedOff_ = false;  // already backed off in this stall
  float backOffSteer_ = 0;
  int resets_ = 0;
};
