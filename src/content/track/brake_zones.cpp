/*
 * Finds the tight bends of a lap from the centre line's smoothed curvature and gives each a zone
 * that ends at its sharpest sample. findBrakeZones makes the zones and brakeZonePieces cuts one
 * into pieces. Both calculate with unwrapped distances, which may lie outside the lap, and wrap
 * only the results they store.
 */
#include "content/track/brake_zones.h"

#include <algorithm>
#include <cmath>

#include "content/track/centre_line.h"

namespace content {

// Radius 70 gives 2.7 * sqrt(490), about 59.8; radius 10 would give 22.6 and is raised to 30.
float brakeZoneTargetSpeed(float radius) {
  return std::max(30.0f, 2.7f * std::sqrt(7.0f * std::max(radius, 1.0f)));
}

// Both ends count as inside. With start 950, length 100 and lap 1000, distance 20 gives -930, then
// 70, which is inside.
bool BrakeZone::contains(float distance, float lapLength) const {
  float along = std::fmod(distance - start, lapLength);
  if (along < 0) along += lapLength;
  return along <= length;
}

std::vector<BrakeZone> findBrakeZones(const CentreLine& line, const BrakeZoneRules& rules) {
  const auto& samples = line.samples();
  const size_t count = samples.size();
  const float step = line.sampleSpacing();
  const float lap = line.lapLength();
  auto tight = [&](size_t k) {
    // Equivalent to radius < tightRadius, but without dividing by the zero curvature of a
    // straight.
    return std::fabs(samples[k % count].smoothCurvature) * rules.tightRadius > 1.0f;
  };
  size_t open = 0;
  while (open < count && tight(open)) ++open;
  if (open == count) return {};

  // Tight parts as sample ranges counted from a loose sample, so none straddles the scan start.
  struct Part {
    size_t first, last, apex;
  };
  std::vector<Part> parts;
  for (size_t k = open; k < open + count; ++k) {
    if (!tight(k)) continue;
    auto sharper = [&](size_t a, size_t b) {
      return std::fabs(samples[a % count].smoothCurvature) >
             std::fabs(samples[b % count].smoothCurvature);
    };
    // Neighbouring samples pass this test too, so it both extends a run and bridges gaps. At 2 m
    // spacing and a merge gap of 20, up to 10 samples may lie between tight ones.
    if (!parts.empty() && (k - parts.back().last) * step <= rules.mergeGap) {
      parts.back().last = k;
      if (sharper(k, parts.back().apex)) parts.back().apex = k;
    } else {
      parts.push_back({k, k, k});
    }
  }

  std::vector<BrakeZone> zones;
  for (size_t p = 0; p < parts.size(); ++p) {
    const float apex = parts[p].apex * step;
    const float minRadius = 1.0f / std::fabs(samples[parts[p].apex % count].smoothCurvature);
    const float target = brakeZoneTargetSpeed(minRadius) / 2.7f;  // m/s
    // Room to slow from flat out to the bend's speed before it begins.
    const float slowing = (rules.approachSpeed * rules.approachSpeed - target * target) /
                          (2 * std::max(rules.slowing, 0.1f));
    float start = parts[p].first * step - std::max(rules.lead, slowing);
    // Never reach back past the previous bend's apex (for the first, the last one's, a lap ago).
    const float previousApex = p > 0 ? parts[p - 1].apex * step : parts.back().apex * step - lap;
    start = std::max(start, previousApex);
    BrakeZone z;
    z.start = line.wrap(start);
    z.apex = line.wrap(apex);
    z.length = apex - start;
    z.width = line.roadWidth();
    z.minRadius = minRadius;
    z.targetSpeed = brakeZoneTargetSpeed(minRadius);
    const Pose mid = line.poseAt((start + apex) / 2);
    z.centre = mid.position;
    z.headingDegrees = mid.headingDegrees();
    zones.push_back(z);
  }
  return zones;
}

std::vector<BrakeZonePiece> brakeZonePieces(const BrakeZone& zone, const CentreLine& line,
                                            float maxLength, float gap) {
  std::vector<BrakeZonePiece> pieces;
  if (zone.length <= 0 || maxLength <= 0) return pieces;
  const float g = std::max(gap, 0.0f);
  // n pieces and n - 1 gaps cover the zone.
  const int n = std::max(1, static_cast<int>(std::ceil((zone.length + g) / (maxLength + g))));
  const float length = std::max((zone.length - g * static_cast<float>(n - 1)) / n, 0.0f);
  for (int k = 0; k < n; ++k) {
    BrakeZonePiece piece;
    const float from = zone.start + static_cast<float>(k) * (length + g);
    piece.start = line.wrap(from);
    piece.length = length;
    const Pose mid = line.poseAt(from + length / 2);
    piece.centre = mid.position;
    piece.headingDegrees = mid.headingDegrees();
    pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace content
