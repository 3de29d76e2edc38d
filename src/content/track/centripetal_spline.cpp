/*
 * Evaluates a closed curve through the given points. The constructor checks the points and stores
 * one knot step per segment; position() and derivative() both go through evaluate(), which blends
 * the four points around a segment using those steps. Nothing changes after construction, so
 * segments can be evaluated in any order.
 */
#include "content/track/centripetal_spline.h"

#include <stdexcept>

namespace content {

using platform::Vec3;

ClosedCentripetalSpline::ClosedCentripetalSpline(std::vector<Vec3> points)
    : points_(std::move(points)) {
  if (points_.size() < 3) throw std::invalid_argument("a closed spline needs 3 points or more");
  const size_t n = points_.size();
  knotSteps_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float chord = platform::distance(points_[i], points_[(i + 1) % n]);
    // Every knot step ends up as a divisor in evaluate(), so a chord near zero is refused here.
    if (chord < 1e-3f) throw std::invalid_argument("neighbouring spline points coincide");
    // A 9 m chord gets a knot step of 3 and a 4 m chord a step of 2.
    knotSteps_[i] = std::sqrt(chord);  // centripetal: alpha = 1/2
  }
}

Vec3 ClosedCentripetalSpline::position(size_t segment, float u) const {
  Vec3 p;
  evaluate(segment, u, &p, nullptr);
  return p;
}

Vec3 ClosedCentripetalSpline::derivative(size_t segment, float u) const {
  Vec3 d;
  evaluate(segment, u, nullptr, &d);
  return d;
}

void ClosedCentripetalSpline::evaluate(size_t segment, float u, Vec3* position,
                                       Vec3* derivative) const {
  // Barry-Goldman pyramid, differentiated level by level.
  const size_t n = points_.size();
  // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: with 5
  // points, segment 0 uses points 4, 0, 1, 2 and segment 4 uses 3, 4, 0, 1.
  const size_t i0 = (segment + n - 1) % n, i1 = segment % n, i2 = (i1 + 1) % n, i3 = (i1 + 2) % n;
  const Vec3 p0 = points_[i0], p1 = points_[i1], p2 = points_[i2], p3 = points_[i3];
  const float t0 = 0, t1 = knotSteps_[i0], t2 = t1 + knotSteps_[i1], t3 = t2 + knotSteps_[i2];
  // At u = 0, t equals t1, so a1, a2 and b1 all reduce to p1 and the curve passes through the
  // point exactly.
  const float t = t1 + (t2 - t1) * u;

  const Vec3 a1 = (p0 * (t1 - t) + p1 * (t - t0)) / (t1 - t0);
  const Vec3 a2 = (p1 * (t2 - t) + p2 * (t - t1)) / (t2 - t1);
  const Vec3 a3 = (p2 * (t3 - t) + p3 * (t - t2)) / (t3 - t2);
  const Vec3 b1 = (a1 * (t2 - t) + a2 * (t - t0)) / (t2 - t0);
  const Vec3 b2 = (a2 * (t3 - t) + a3 * (t - t1)) / (t3 - t1);
  if (position) *position = (b1 * (t2 - t) + b2 * (t - t1)) / (t2 - t1);
  if (!derivative) return;
  const Vec3 da1 = (p1 - p0) / (t1 - t0);
  const Vec3 da2 = (p2 - p1) / (t2 - t1);
  const Vec3 da3 = (p3 - p2) / (t3 - t2);
  // Product rule: the first term comes from the changing weights, the second from the changing
  // inputs.
  const Vec3 db1 = (a2 - a1) / (t2 - t0) + (da1 * (t2 - t) + da2 * (t - t0)) / (t2 - t0);
  const Vec3 db2 = (a3 - a2) / (t3 - t1) + (da2 * (t3 - t) + da3 * (t - t1)) / (t3 - t1);
  const Vec3 dc = (b2 - b1) / (t2 - t1) + (db1 * (t2 - t) + db2 * (t - t1)) / (t2 - t1);
  *derivative = dc * (t2 - t1);  // d/du = d/dt * dt/du
}

}  // namespace content
