/*
 * Measures a built track and turns the figures into text, without judging them against limits. A
 * single pass over the centre line finds the extremes, the counts come from the track's own lists
 * and meshes, and both text functions print from that same summary.
 */
#include "content/track/track_report.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "content/track/track_geometry.h"

namespace content {

namespace {

// The text is cut at 255 characters. The values go through C varargs, so a string must be passed
// as `c_str()` and each value must fit its conversion.
std::string format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

}  // namespace

TrackSummary summarize(const TrackGeometry& t) {
  TrackSummary s;
  s.name = t.plan.name;
  s.style = static_cast<int>(t.plan.style);
  s.lapLength = t.lapLength();
  // Infinite starting values let the first sample replace them; with no samples they stay
  // infinite.
  s.minRadius = std::numeric_limits<float>::infinity();
  s.minElevation = std::numeric_limits<float>::infinity();
  s.maxElevation = -s.minElevation;
  for (const CentreLineSample& c : t.centreLine.samples()) {
    // Radius is the inverse of curvature, so 0.02 gives 50 m. The floor of 1e-9 makes a straight a
    // huge radius instead of a division by zero.
    s.minRadius = std::min(s.minRadius, 1.0f / std::max(std::fabs(c.curvature), 1e-9f));
    s.minElevation = std::min(s.minElevation, c.position.y);
    s.maxElevation = std::max(s.maxElevation, c.position.y);
    // Rise over horizontal run, without its sign, so descents count like climbs.
    s.maxGrade = std::max(
        s.maxGrade, std::fabs(c.forward.y) / std::max(std::hypot(c.forward.x, c.forward.z), 1e-6f));
  }
  s.waypoints = t.waypoints.size();
  s.brakeZones = t.brakeZones.size();
  s.ramps = t.ramps.size();
  s.roadTriangles = t.road.triangleCount();
  s.barrierTriangles = t.barrierTriangles();
  s.groundTriangles = t.ground.triangleCount();
  s.rampTriangles = t.rampTriangles();
  s.triangles = t.triangleCount();
  return s;
}

std::string describe(const TrackGeometry& t) {
  const TrackSummary s = summarize(t);
  std::string out;
  out += "track: " + s.name + " (style " + std::to_string(s.style) + ")\n";
  out += format("lap length: %.0f m\n", s.lapLength);
  out += format("min radius: %.0f m\n", s.minRadius);
  out += format("elevation: %.1f to %.1f m, max grade %.1f%%\n", s.minElevation, s.maxElevation,
                s.maxGrade * 100);
  out +=
      format("waypoints: %zu, brake zones: %zu, ramps: %zu\n", s.waypoints, s.brakeZones, s.ramps);
  out += format("triangles: %zu (road %zu, barriers %zu, ground %zu, ramps %zu)\n", s.triangles,
                s.roadTriangles, s.barrierTriangles, s.groundTriangles, s.rampTriangles);
  return out;
}

std::string tableRow(const std::string& file, const TrackGeometry& t) {
  const TrackSummary s = summarize(t);
  return format("| %s | %s | %d | %.0f | %.0f | %.1f to %.1f | %.1f%% | %zu | %zu | %zu | %zu |",
                file.c_str(), s.name.c_str(), s.style, s.lapLength, s.minRadius, s.minElevation,
                s.maxElevation, s.maxGrade * 100, s.brakeZones, s.waypoints, s.ramps, s.triangles);
}

}  // namespace content
