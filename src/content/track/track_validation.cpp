/*
 * Decides whether a built track may be used, and says where in its file the trouble lies. Loading
 * parses and builds the track first, because the rules are measured on the finished centre line
 * and not on the raw plan. The rules then run in a fixed order (lap length, crowding, bends and
 * grades, start area and ramps), each appending to one list. The first entry of that list becomes
 * the error, so the order decides what an author sees first.
 */
#include "content/track/track_validation.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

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

// Ties a distance along the lap to the plan's nearest point, since the track file has points and
// no samples.
std::string pointField(const CentreLine& line, float distance) {
  return "/points/" + std::to_string(line.nearestPoint(distance));
}

// Smallest radius over [from, to] of the lap.
float tightestBetween(const CentreLine& line, float from, float to) {
  // Stays infinite for an empty range, which then passes any minimum radius.
  float best = std::numeric_limits<float>::infinity();
  // Walks in sample steps, so the sample spacing must be above zero for the loop to end.
  for (float d = from; d <= to; d += line.sampleSpacing()) best = std::min(best, line.radiusAt(d));
  return best;
}

// Samples binned on a square grid of cells a little wider than the clearance, so any two
// samples nearer than the clearance lie in the same or adjacent cells.
class SampleGrid {
 public:
  SampleGrid(const std::vector<CentreLineSample>& s, float cell) {
    entries_.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      const platform::Vec3 p = s[i].position;
      // A sample off the map is never near anything.
      if (std::isfinite(p.x) && std::isfinite(p.z))
        entries_.push_back({cellOf(p.x, cell), cellOf(p.z, cell), i});
    }
    std::sort(entries_.begin(), entries_.end());
  }

  // The member order matters: the defaulted comparison sorts by x, then z, then index, so one
  // cell's samples form a single run with rising indices.
  struct Entry {
    int64_t x, z;
    size_t index;
    auto operator<=>(const Entry&) const = default;
  };
  const std::vector<Entry>& entries() const { return entries_; }

  // Calls f(j) for each sample j > i in the cell (x, z).
  template <class F>
  void eachAfter(int64_t x, int64_t z, size_t i, F&& f) const {
    // Starting at index i + 1 skips the sample itself and the earlier ones, so a pair is met once
    // and not twice.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{x, z, i + 1});
    for (; it != entries_.end() && it->x == x && it->z == z; ++it) f(it->index);
  }

 private:
  static int64_t cellOf(float v, float cell) {
    // Clamped, which only merges far cells: two samples in cells apart stay apart.
    const double c = std::floor(static_cast<double>(v) / cell);
    // The clamp also keeps the cast defined, as a double beyond the range of int64_t may not be
    // converted, and leaves room for the neighbours' plus and minus one.
    return static_cast<int64_t>(std::clamp(c, -1e12, 1e12));
  }
  std::vector<Entry> entries_;
};

void checkCrowding(const TrackGeometry& t, const TrackLimits& limits,
                   std::vector<TrackProblem>& out) {
  const auto found = closestApproach(t, limits);
  if (!found) return;
  const CentreLine& line = t.centreLine;
  const auto& s = line.samples();
  // The problem is pinned to the later of the two samples; the message gives both distances.
  out.push_back({pointField(line, s[found->second].distance),
                 "the centre line comes within " + metres(found->apart) + " of itself (at " +
                     metres(s[found->first].distance) + " and " +
                     metres(s[found->second].distance) + " along the lap); its parts must stay " +
                     metres(limits.clearanceWidths * t.plan.roadWidth) + " apart"});
}

void checkBends(const TrackGeometry& t, const TrackLimits& limits, std::vector<TrackProblem>& out) {
  const CentreLine& line = t.centreLine;
  // Only the worst bend and the worst grade are kept, so a track gets at most one message about
  // each. The strict comparisons keep the earliest place on a tie.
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
  // Grades are compared as fractions and only shown as percentages: 0.12 prints as 12%.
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
  // The grid fills the last metres of the lap, up to the line, while the finish slots take the
  // first metres after it.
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
    // A ramp past the end of the lap gets this one message, and the other ramp checks are skipped
    // for it.
    if (r.distance + r.length > lap) {
      out.push_back({field, "the ramp runs past the end of the lap (" + metres(lap) + ")"});
      continue;
    }
    // With a 3000 m lap and a 40 m grid, the 10 m margin means a ramp must end by 2950 m.
    if (r.distance < afterLine || r.distance + r.length > lap - behind - kStartAreaMargin)
      out.push_back({field, "the ramp is on the start grid or the finish slots"});
    // A ramp at 500 m that is 8 m long is checked from 500 to 528 m, landing included.
    const float radius = tightestBetween(line, r.distance, r.distance + r.length + kRampLanding);
    if (radius < kRampMinRadius)
      out.push_back({field, "the ramp or its landing is on a bend of radius " + metres(radius) +
                                " (keep ramps where the radius is " + metres(kRampMinRadius) +
                                " or more)"});
  }
}

}  // namespace

std::optional<CloseApproach> closestApproach(const TrackGeometry& t, const TrackLimits& limits) {
  const CentreLine& line = t.centreLine;
  const auto& s = line.samples();
  const float clearance = limits.clearanceWidths * t.plan.roadWidth;
  // Written as a negation so that NaN leaves here too; a cell size of zero would break the grid.
  if (!(clearance > 0)) return std::nullopt;  // nothing is nearer than nothing
  // Along a bend no tighter than allowed, points this far apart along the lap are already
  // `clearance` apart in space; nearer ones are neighbours.
  const float neighbourhood = 2 * clearance;
  // With a 10 m road and 2 widths, the clearance is 20 m, a cell is 20.2 m and the neighbourhood
  // is 40 m.
  const SampleGrid grid(s, clearance * 1.01f);
  std::optional<CloseApproach> best;
  for (const SampleGrid::Entry& e : grid.entries()) {
    const size_t i = e.index;
    // The sample's own cell and the eight around it hold every sample that could be within the
    // clearance.
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dz = -1; dz <= 1; ++dz)
        grid.eachAfter(e.x + dx, e.z + dz, i, [&](size_t j) {
          // Height is left out, so a part of the lap that passes over another counts as touching
          // it.
          const float x = s[i].position.x - s[j].position.x;
          const float z = s[i].position.z - s[j].position.z;
          const float apart = std::sqrt(x * x + z * z);
          // Of equally near pairs the lowest indices win, whatever order the cells come in.
          const bool nearer =
              best ? apart < best->apart || (apart == best->apart &&
                                             std::pair(i, j) < std::pair(best->first, best->second))
                   : apart < clearance;
          // The cheap test comes first: the distance along the lap is looked up only for a pair
          // that would win. A pair 15 m apart in space but 35 m along the lap then drops out as
          // neighbours when the neighbourhood is 40 m.
          if (!nearer) return;
          if (line.separation(s[i].distance, s[j].distance) < neighbourhood) return;
          best = CloseApproach{i, j, apart};
        });
  }
  return best;
}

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
