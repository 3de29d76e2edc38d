#pragma once
// Follows one racer along the lap for the race report: progress along the waypoint line, the
// longest time that progress stood still, and the time spent off the road.

#include <vector>

#include "platform/core/math.h"

namespace sim {

class LapLine {
 public:
  explicit LapLine(std::vector<platform::Vec3> points);
  float length() const { return total_; }
  size_t size() const { return points_.size(); }
  // Distance along the lap of the point nearest to `p` on segments near `hint` (updated).
  float project(platform::Vec3 p, size_t& hint) const;

 private:
  std::vector<platform::Vec3> points_;
  std::vector<float> start_;  // distance along the lap at each point
  float total_ = 0;
};

class RacerTracker {
 public:
  // Progress counts only forward moves larger than this, so jitter on the grid is no progress.
  static constexpr float kProgressStep = 0.5f;

  void begin(const LapLine& line, platform::Vec3 position, double time);
  void update(const LapLine& line, platform::Vec3 position, bool onRoad, double time, float dt);
  // Closes the running stall at `time`.
  void end(double time);

  float progress() const { return progress_; }
  // How long progress has stood still up to `time`.
  double currentStall(double time) const { return ended_ ? 0 : time - lastAdvance_; }
  double longestStall() const { return longestStall_; }
  double offRoadTime() const { return offRoad_; }

 private:
  size_t hint_ = 0;
  float lapPosition_ = 0;
  int laps_ = 0;
  float progress_ = 0;  // laps × length + position, signed
  float best_ = 0;
  double lastAdvance_ = 0;
  double longestStall_ = 0;
  double offRoad_ = 0;
  bool ended_ = false;
};

}  // namespace sim
