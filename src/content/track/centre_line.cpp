/*
 * Turns control points into a closed curve that is addressed by metres along the lap. The
 * constructor's order is binding: buildTable measures the spline and sets the lap length, and
 * buildSamples then relies on both through locate. Queries wrap their distance first; poseAt goes
 * through locate to the exact spline, while curvature and automatic banking are interpolated
 * between evenly spaced samples.
 */
#include "content/track/centre_line.h"

#include <algorithm>
#include <limits>

#include "content/track/track_plan.h"

namespace content {

using platform::Vec3;

namespace {

constexpr float kTableStep = 0.5f;      // metres between arc-length table entries
constexpr float kSampleSpacing = 2.0f;  // metres between samples
constexpr float kSmoothingHalfWindow = 10.0f;
// Bends this tight or tighter get the full automatic banking.
constexpr float kFullBankRadius = 60.0f;

// Signed horizontal angle in radians from a to b, positive turning right.
float turnAngle(Vec3 a, Vec3 b) {
  // Heights are ignored, and the vectors need not be unit length. From +z to +x the result is +90
  // degrees, in radians.
  return std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z);
}

}  // namespace

CentreLine::CentreLine(const std::vector<ControlPoint>& points, float roadWidth,
                       float maxBankDegrees)
    : roadWidth_(roadWidth) {
  std::vector<Vec3> where;
  for (const ControlPoint& p : points) where.push_back({p.x, p.elevation, p.z});
  spline_ = ClosedCentripetalSpline(std::move(where));
  buildTable();
  buildSamples(points, maxBankDegrees);
}

// Adds up short straight steps along the spline and notes the distance reached at each. The sum is
// a double so that thousands of small additions don't build up rounding error.
void CentreLine::buildTable() {
  const auto& pts = spline_.points();
  const size_t n = spline_.segmentCount();
  double total = 0;
  Vec3 last = spline_.position(0, 0);
  pointDistances_.clear();
  for (size_t seg = 0; seg < n; ++seg) {
    float chord = platform::distance(pts[seg], pts[(seg + 1) % n]);
    // A chord of 60 m gives 120 steps. The lower limit keeps short segments smooth, and the upper
    // one bounds the table.
    int steps = std::clamp(static_cast<int>(std::ceil(chord / kTableStep)), 8, 4000);
    for (int k = 0; k < steps; ++k) {
      float u = static_cast<float>(k) / steps;
      Vec3 p = spline_.position(seg, u);
      total += platform::distance(last, p);
      last = p;
      // Step 0 of a segment is its control point, so pointDistances_ keeps the order of the points
      // and begins with 0.
      if (k == 0) pointDistances_.push_back(static_cast<float>(total));
      table_.push_back({total, static_cast<uint32_t>(seg), u});
    }
  }
  // The step back to the start closes the lap. Its entry gives locate an upper bound for distances
  // beyond the last regular step.
  total += platform::distance(last, spline_.position(0, 0));
  table_.push_back({total, static_cast<uint32_t>(n - 1), 1.0f});
  lapLength_ = static_cast<float>(total);
}

std::pair<size_t, float> CentreLine::locate(float distance) const {
  double d = wrap(distance);
  auto it = std::upper_bound(table_.begin(), table_.end(), d,
                             [](double v, const TableEntry& e) { return v < e.distance; });
  if (it == table_.begin()) return {0, 0.0f};
  if (it == table_.end()) return {table_.back().segment, 1.0f};
  const TableEntry& a = *(it - 1);
  const TableEntry& b = *it;
  // When b already opens the next segment its u is 0, so a's segment has to be read up to 1.
  // Otherwise a distance just before a control point would run back from, say, 0.99 towards 0.
  float ub = b.segment == a.segment ? b.u : 1.0f;
  double span = b.distance - a.distance;
  float f = span > 0 ? static_cast<float>((d - a.distance) / span) : 0.0f;
  return {a.segment, a.u + (ub - a.u) * f};
}

void CentreLine::buildSamples(const std::vector<ControlPoint>& points, float maxBankDegrees) {
  // The spacing is recalculated from the rounded count so that the samples divide the lap evenly,
  // with no odd gap at the seam: a lap of 1001 m gets 501 samples about 1.998 m apart.
  const int count = std::max(16, static_cast<int>(std::lround(lapLength_ / kSampleSpacing)));
  sampleSpacing_ = lapLength_ / count;
  samples_.resize(count);
  for (int k = 0; k < count; ++k) {
    CentreLineSample& s = samples_[k];
    s.distance = k * sampleSpacing_;
    auto [seg, u] = locate(s.distance);
    s.position = spline_.position(seg, u);
    s.forward = spline_.derivative(seg, u).normalized();
  }
  // Needs a loop of its own, as it reads the forward of both neighbours. The turn across two
  // spacings divided by their length is 1/radius: on a 50 m bend at 2 m spacing, 0.08 rad / 4 m =
  // 0.02, positive to the right.
  for (int k = 0; k < count; ++k) {
    const Vec3 before = samples_[(k + count - 1) % count].forward;
    const Vec3 after = samples_[(k + 1) % count].forward;
    samples_[k].curvature = turnAngle(before, after) / (2 * sampleSpacing_);
  }
  const int half =
      std::max(1, static_cast<int>(std::lround(kSmoothingHalfWindow / sampleSpacing_)));
  for (int k = 0; k < count; ++k) {
    float sum = 0;
    // The double modulo keeps the index in range when k + j is negative, since % keeps the sign in
    // C++.
    for (int j = -half; j <= half; ++j)
      sum += samples_[((k + j) % count + count) % count].curvature;
    samples_[k].smoothCurvature = sum / (2 * half + 1);
  }
  for (CentreLineSample& s : samples_) {
    // Banking grows with curvature up to its limit: a radius of 100 m gives 0.01 * 60 = 0.6 of the
    // maximum, and its sign follows the turn.
    const float k = s.smoothCurvature;
    s.automaticBankDegrees =
        (k >= 0 ? 1.0f : -1.0f) * maxBankDegrees * std::min(1.0f, std::fabs(k) * kFullBankRadius);
  }
  // Must be filled before bankAt is called below; it runs parallel to pointDistances_.
  for (const ControlPoint& p : points) pointBanks_.push_back(p.bankDegrees);
  for (CentreLineSample& s : samples_) s.bankDegrees = bankAt(s.distance, s.automaticBankDegrees);
}

// The automatic banking, blended toward a point's own banking over the segments beside it.
float CentreLine::bankAt(float distance, float automatic) const {
  const size_t n = pointDistances_.size();
  // Finds the last control point at or before the distance, which must already be wrapped. As the
  // first point lies at 0, the index cannot fall below 0.
  const size_t i = std::upper_bound(pointDistances_.begin(), pointDistances_.end(), distance) -
                   pointDistances_.begin() - 1;
  const float from = pointDistances_[i];
  const float to = i + 1 < n ? pointDistances_[i + 1] : lapLength_;
  const float f = (distance - from) / (to - from);
  // A point without its own banking stands in with the automatic value here, so between two such
  // points the result is simply automatic. With 10 degrees set at the start only and 4 automatic,
  // halfway gives 7.
  const float atStart = pointBanks_[i].value_or(automatic);
  const float atEnd = pointBanks_[(i + 1) % n].value_or(automatic);
  return atStart + (atEnd - atStart) * f;
}

// The result is at least 0 and below the lap length. The last test is for a tiny negative
// distance, where adding the lap length can round to the lap length itself.
float CentreLine::wrap(float distance) const {
  if (lapLength_ <= 0) return 0;
  float d = std::fmod(distance, lapLength_);
  if (d < 0) d += lapLength_;
  return d >= lapLength_ ? 0.0f : d;
}

// Takes the shorter way round: on a lap of 1000, 990 and 20 are 30 apart.
float CentreLine::separation(float a, float b) const {
  float d = std::fabs(wrap(a) - wrap(b));
  return std::min(d, lapLength_ - d);
}

float CentreLine::interpolate(float distance, float CentreLineSample::*member) const {
  const size_t count = samples_.size();
  float x = wrap(distance) / sampleSpacing_;
  // The limit catches a quotient that rounds up to count; the last sample blends into the first.
  size_t k = std::min(static_cast<size_t>(x), count - 1);
  float f = x - k;
  return samples_[k].*member * (1 - f) + samples_[(k + 1) % count].*member * f;
}

Pose CentreLine::poseAt(float distance) const {
  Pose pose;
  pose.distance = wrap(distance);
  auto [seg, u] = locate(pose.distance);
  pose.position = spline_.position(seg, u);
  pose.forward = spline_.derivative(seg, u).normalized();
  pose.width = roadWidth_;
  pose.bankDegrees =
      bankAt(pose.distance, interpolate(pose.distance, &CentreLineSample::automaticBankDegrees));
  // Right stays level and up leans only with the slope before banking is applied. A positive bank
  // then tips up towards the right and lowers the right edge, so the road leans into a right-hand
  // bend.
  const Vec3 flatRight = platform::cross(Vec3::up(), pose.forward).normalized();
  const Vec3 pitchedUp = platform::cross(pose.forward, flatRight);
  const float bank = pose.bankDegrees * platform::kDegToRad;
  pose.up = pitchedUp * std::cos(bank) + flatRight * std::sin(bank);
  pose.right = flatRight * std::cos(bank) - pitchedUp * std::sin(bank);
  return pose;
}

// Projects the point onto every chord between neighbouring samples and keeps the closest, so the
// cost grows with the lap. Height counts in the comparison, which separates roads that cross above
// one another.
float CentreLine::distanceOf(Vec3 p) const {
  const size_t count = samples_.size();
  float best = std::numeric_limits<float>::max(), bestDistance = 0;
  for (size_t k = 0; k < count; ++k) {
    const Vec3 a = samples_[k].position, b = samples_[(k + 1) % count].position;
    const Vec3 ab = b - a;
    // The floor on the divisor avoids dividing by zero when two samples coincide.
    float t = std::clamp(platform::dot(p - a, ab) / std::max(ab.sqrMagnitude(), 1e-9f), 0.0f, 1.0f);
    float d2 = (a + ab * t - p).sqrMagnitude();
    if (d2 < best) {
      best = d2;
      bestDistance = samples_[k].distance + t * sampleSpacing_;
    }
  }
  return wrap(bestDistance);
}

float CentreLine::curvatureAt(float distance) const {
  return interpolate(distance, &CentreLineSample::curvature);
}

// Uses the unsmoothed curvature; a practically straight spot gives infinity.
float CentreLine::radiusAt(float distance) const {
  float k = std::fabs(curvatureAt(distance));
  return k < 1e-6f ? std::numeric_limits<float>::infinity() : 1.0f / k;
}

// Nearest is measured along the lap, not through space, and a tie goes to the lower index.
size_t CentreLine::nearestPoint(float distance) const {
  size_t best = 0;
  for (size_t i = 1; i < pointDistances_.size(); ++i)
    if (separation(pointDistances_[i], distance) < separation(pointDistances_[best], distance))
      best = i;
  return best;
}

}  // namespace content
