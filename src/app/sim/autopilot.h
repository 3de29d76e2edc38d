#pragma once
// Rides the player's bike round the track for headless races: follows the waypoints, slows for
// bends, backs out when stuck. It works only through the player's on-screen controls on the race
// camera, so the bike behaves exactly as if a person were pressing them.

#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

class BikeCamera;
class WaypointContainer;

namespace sim {

// The waypoint loop smoothed into a closed line with a speed limit at every point.
class RacingLine {
 public:
  struct Limits {
    float lateralGrip = 25;   // m/s² the tyres hold in a bend
    float maxYawRate = 0.8f;  // rad/s the steering can turn the bike at speed
    float braking = 6;        // m/s² planned deceleration
    float topSpeed = 70;      // m/s
  };

  // A centripetal Catmull-Rom through the loop, sampled about every `step` metres.
  void build(const std::vector<platform::Vec3>& waypoints, const Limits& limits, float step = 2);

  bool empty() const { return points_.size() < 3; }
  size_t size() const { return points_.size(); }
  float length() const { return length_; }

  // Wraps `distance` into the lap.
  float wrap(float distance) const;
  platform::Vec3 pointAt(float distance) const;
  // Signed (positive turning right), 1/m, at the sample nearest `distance`.
  float curvatureAt(float distance) const;
  // The fastest safe speed at `distance`, m/s, braking for what lies ahead included.
  float speedAt(float distance) const;

  // Where the nearest point of the line to `p` is, searching the samples from `from` for `ahead`
  // samples forward and `behind` back (all of them when `ahead` covers the loop).
  struct Nearest {
    size_t sample = 0;
    float distance = 0;  // along the lap
    float offset = 0;    // from p to the line
  };
  Nearest nearest(platform::Vec3 p, size_t from, size_t behind, size_t ahead) const;
  // The index of the last waypoint at or before `distance`.
  size_t waypointBefore(float distance) const;

 private:
  size_t sampleAt(float distance) const;

  std::vector<platform::Vec3> points_;
  std::vector<float> along_;      // distance of each sample from the start
  std::vector<float> curvature_;  // signed
  std::vector<float> speed_;      // m/s
  std::vector<float> waypointAlong_;
  float length_ = 0;
};

class Autopilot : public platform::Component {
  KESTROVA_COMPONENT(Autopilot)
 public:
  static void reflect(platform::TypeBuilder<Autopilot>& t);

  float pace = 1;  // 0 stands still, 1 rides as fast as is safe

  // Handling it plans with, read when it first finds the track.
  // The bike holds well over this on flat ground; the margin is for crests, bumps and slides.
  float lateralGrip = 25;
  // Less than the coasting wheels give, so it seldom needs the brakes, which unsettle it in a bend.
  float braking = 6;
  float maxYawRate = 0.8f;
  float lookAheadTime = 0.5f;  // s of travel to the steering target
  float minLookAhead = 7;      // m
  float steerGain = 4;         // steering per radian of heading error

  // Progress, read-only.
  int waypoint = 0;       // the last waypoint passed
  float travelled = 0;    // m along the line since it took over, never decreasing
  float offset = 0;       // m from the line
  float targetSpeed = 0;  // in the bike's speed units
  float stuckTime = 0;    // s spent nearly still
  float reverseTime = 0;  // s left of backing out

  const RacingLine& line() const { return line_; }

  void onFrame() override;

 private:
  bool resolve();
  void follow(platform::Vec3 position);
  void release(BikeCamera& camera);
  void send(BikeCamera& camera, float throttle, float steer);

  platform::Handle<BikeCamera> camera_;
  platform::Handle<WaypointContainer> track_;
  RacingLine line_;
  size_t cursor_ = 0;
  bool placed_ = false;
  float lineDistance_ = 0;  // along the lap, of the bike's nearest point
  float reverseSteer_ = 0;
  float throttle_ = 0;
};

}  // namespace sim
