#pragma once
// A closed centripetal Catmull-Rom spline: passes through every point, never forms cusps or
// self-loops inside a segment, and closes with a continuous tangent.

#include <vector>

#include "platform/core/math.h"

namespace content {

class ClosedCentripetalSpline {
 public:
  ClosedCentripetalSpline() = default;
  // At least 3 points; neighbours (including last and first) must differ.
  explicit ClosedCentripetalSpline(std::vector<platform::Vec3> points);

  // Segment i runs from point i (u = 0) to point i + 1 (u = 1); the last one closes the loop.
  size_t segmentCount() const { return points_.size(); }
  platform::Vec3 position(size_t segment, float u) const;
  // d position / d u.
  platform::Vec3 derivative(size_t segment, float u) const;
  const std::vector<platform::Vec3>& points() const { return points_; }

 private:
  void evaluate(size_t segment, float u, platform::Vec3* position,
                platform::Vec3* derivative) const;

  std::vector<platform::Vec3> points_;
  std::vector<float> knotSteps_;  // from point i to i + 1
};

}  // namespace content
