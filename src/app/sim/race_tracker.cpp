#include "app/sim/race_tracker.h"

#include <algorithm>
#include <cmath>

namespace sim {

LapLine::LapLine(std::vector<platform::Vec3> points) : points_(std::move(points)) {
  start_.reserve(points_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    start_.push_back(total_);
    total_ += platform::distance(points_[i], points_[(i + 1) % points_.size()]);
  }
}

float LapLine::project(platform::Vec3 p, size_t& hint) const {
  const size_t n = points_.size();
  if (n < 2) return 0;
  // A racer moves at most a few segments a frame; a wider window catches a respawn.
  float bestDistance = INFINITY, bestAlong = 0;
  size_t bestSegment = hint;
  auto consider = [&](size_t i) {
    const platform::Vec3 a = points_[i], b = points_[(i + 1) % n];
    const float ux = b.x - a.x, uz = b.z - a.z;
    const float len2 = ux * ux + uz * uz;
    float t = len2 > 0 ? ((p.x - a.x) * ux + (p.z - a.z) * uz) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = a.x + ux * t - p.x, dz = a.z + uz * t - p.z;
    const float d = dx * dx + dz * dz;
    if (d < bestDistance) {
      bestDistance = d;
      bestAlong = start_[i] + t * std::sqrt(len2);
      bestSegment = i;
    }
  };
  const size_t window = std::min<size_t>(n, 12);
  for (size_t k = 0; k < window; ++k) consider((hint + n - 4 + k) % n);
  // Far from the segments near the hint: a respawn elsewhere on the lap, when some other part of
  // the line is close; a racer gone off into the country keeps its place on the lap (the
  // nearest stretch of line out there may be anywhere round it).
  if (bestDistance > 30.0f * 30.0f) {
    const float windowDistance = bestDistance, windowAlong = bestAlong;
    const size_t windowSegment = bestSegment;
    for (size_t i = 0; i < n; ++i) consider(i);
    if (bestDistance > 15.0f * 15.0f) {
      bestDistance = windowDistance;
      bestAlong = windowAlong;
      bestSegment = windowSegment;
    }
  }
  hint = bestSegment;
  return bestAlong;
}

void RacerTracker::begin(const LapLine& line, platform::Vec3 position, double time) {
  hint_ = 0;
  // The grid stands behind the line: the start is the nearest point anywhere.
  lapPosition_ = line.project(position, hint_);
  if (lapPosition_ > line.length() / 2) {
    laps_ = -1;  // still before the line
  }
  progress_ = laps_ * line.length() + lapPosition_;
  best_ = progress_;
  lastAdvance_ = time;
}

void RacerTracker::update(const LapLine& line, platform::Vec3 position, bool onRoad, double time,
                          float dt) {
  if (ended_) return;
  const float next = line.project(position, hint_);
  const float half = line.length() / 2;
  if (lapPosition_ - next > half) ++laps_;  // crossed the line forwards
  if (next - lapPosition_ > half) --laps_;  // and backwards
  lapPosition_ = next;
  progress_ = laps_ * line.length() + lapPosition_;
  // A stall lasts until the frame progress resumes.
  longestStall_ = std::max(longestStall_, time - lastAdvance_);
  if (progress_ > best_ + kProgressStep) {
    best_ = progress_;
    lastAdvance_ = time;
  }
  if (!onRoad) offRoad_ += dt;
}

void RacerTracker::end(double time) {
  if (ended_) return;
  longestStall_ = std::max(longestStall_, time - lastAdvance_);
  ended_ = true;
}

}  // namespace sim
