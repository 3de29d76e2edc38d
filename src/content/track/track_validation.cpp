#include "content/track/track_validation.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "content/content_error.h"
#include "content/json_document.h"
#include "content/track/start_area.h"

namespace content {

namespace {

constexpr float kGridMinRadius = 100;  // the grid stands on a straight or a gentle curve
constexpr float kRampMinRadius = 150;  // nobody should take off while leaning
constexpr float kRampLanding = 20;     // metres after a ramp that count as its landing
constexpr float kStartAreaMargin = 10;

std::string metres(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f m", v);
  return text;
}

std::string pointField(const CentreLine& line, float distance) {
  return "/points/" + std::to_string(line.nearestPoint(distance));
}

// Smallest radius over [from, to] of the lap.
float tightestBetween(const CentreLine& line, float from, float to) {
  float best = std::numeric_limits<float>::infinity();
  for (float d = from; d <= to; d += line.sampleSpacing()) best = std::min(best, line.radiusAt(d));
  return best;
}

void checkCrowding(const TrackGeometry& t, const TrackLimits& limits,
                   std::vector<TrackProblem>& out) {
  const CentreLine& line = t.centreLine;
  const auto& s = line.samples();
  const float clearance = limits.clearanceWidths * t.plan.roadWidth;
  // Along a bend no tighter than allowed, points this far apart along the lap are already
  // `clearance` apart in space; nearer ones are neighbours.
  const float neighbourhood = 2 * clearance;
  float closest = clearance;
  size_t a = 0, b = 0;
  for (size_t i = 0; i < s.size(); ++i)
    for (size_t j = i + 1; j < s.size(); ++j) {
      if (line.separation(s[i].distance, s[j].distance) < neighbourhood) continue;
      const float dx = s[i].position.x - s[j].position.x, dz = s[i].position.z - s[j].position.z;
      const float apart = std::sqrt(dx * dx + dz * dz);
      if (apart < closest) {
        closest = apart;
        a = i;
        b = j;
      }
    }
  if (closest < clearance)
    out.push_back({pointField(line, s[b].distance),
                   "the centre line comes within " + metres(closest) + " of itself (at " +
                       metres(s[a].distance) + " and " + metres(s[b].distance) +
                       " along the lap); its parts must stay " + metres(clearance) + " apart"});
}

void checkBends(const TrackGeometry& t, const TrackLimits& limits, std::vector<TrackProblem>& out) {
  const CentreLine& line = t.centreLine;
  float tightest = std::numeric_limits<float>::infinity(), steepest = 0;
  float tightAt = 0, steepAt = 0;
  for (const CentreLineSample& s : line.samples()) {
    const float r = 1.0f / std::max(std::fabs(s.curvature), 1e-9f);
    if (r < tightest) tightest = r, tightAt = s.distance;
    const float grade =
        std::fabs(s.forward.y) / std::max(std::hypot(s.forward.x, s.forward.z), 1e-6f);
    if (grade > steepest) steepest = grade, steepAt = s.distance;
  }
  if (tightest < limits.minRadius)
    out.push_back({pointField(line, tightAt),
                   "a bend of radius " + metres(tightest) + " at " + metres(tightAt) +
                       " along the lap is tighter than " + metres(limits.minRadius)});
  if (steepest > limits.maxGrade) {
    char text[160];
    std::snprintf(text, sizeof text, "a grade of %.1f%% at %s along the lap is steeper than %.0f%%",
                  steepest * 100, metres(steepAt).c_str(), limits.maxGrade * 100);
    out.push_back({pointField(line, steepAt), text});
  }
}

void checkStartAndRamps(const TrackGeometry& t, std::vector<TrackProblem>& out) {
  const CentreLine& line = t.centreLine;
  const float lap = line.lapLength();
  const float behind = gridLength(t.plan.gridSlots);
  const float gridRadius = tightestBetween(line, lap - behind, lap);
  if (gridRadius < kGridMinRadius)
    out.push_back({"/points/0", "the start grid stands on a bend of radius " + metres(gridRadius) +
                                    "; start on a straight (radius " + metres(kGridMinRadius) +
                                    " or more)"});
  const float afterLine = finishLength(t.plan.gridSlots) + kStartAreaMargin;
  for (size_t i = 0; i < t.plan.ramps.size(); ++i) {
    const RampPlan& r = t.plan.ramps[i];
    const std::string field = "/ramps/" + std::to_string(i) + "/distance";
    if (r.distance + r.length > lap) {
      out.push_back({field, "the ramp runs past the end of the lap (" + metres(lap) + ")"});
      continue;
    }
    if (r.distance < afterLine || r.distance + r.length > lap - behind - kStartAreaMargin)
      out.push_back({field, "the ramp is on the start grid or the finish slots"});
    const float radius = tightestBetween(line, r.distance, r.distance + r.length + kRampLanding);
    if (radius < kRampMinRadius)
      out.push_back({field, "the ramp or its landing is on a bend of radius " + metres(radius) +
                                " (keep ramps where the radius is " + metres(kRampMinRadius) +
                                " or more)"});
  }
}

}  // namespace

std::vector<TrackProblem> problems(const TrackGeometry& t, const TrackLimits& limits) {
  std::vector<TrackProblem> out;
  const float lap = t.lapLength();
  if (lap < limits.minLapLength || lap > limits.maxLapLength)
    out.push_back({"/points", "the lap is " + metres(lap) + " long; it must be " +
                                  metres(limits.minLapLength) + " to " +
                                  metres(limits.maxLapLength)});
  checkCrowding(t, limits, out);
  checkBends(t, limits, out);
  checkStartAndRamps(t, out);
  return out;
}

void check(const TrackGeometry& t, const TrackLimits& limits) {
  const auto found = problems(t, limits);
  if (found.empty()) return;
  const TrackProblem& first = found.front();
  if (t.plan.source) t.plan.source->fail(nlohmann::json::json_pointer(first.field), first.message);
  throw ContentError(t.plan.name, 0, first.field + ": " + first.message);
}

TrackGeometry loadTrack(const std::filesystem::path& file, const std::string& shownName,
                        const TrackLimits& limits) {
  TrackGeometry t = build(loadTrackPlan(file, shownName));
  check(t, limits);
  return t;
}

}  // namespace content
