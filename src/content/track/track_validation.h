#pragma once
// Checks that a built track can be raced: it does not cross or crowd itself, its bends and
// slopes are within what a bike handles, and its lap is of the wanted length.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/track/track_geometry.h"

namespace content {

struct TrackLimits {
  float minLapLength = 1000;
  float maxLapLength = 6000;
  float minRadius = 25;
  float maxGrade = 0.12f;
  float clearanceWidths = 2;  // parts of the lap stay this many road widths apart
};

// The levels' laps; the test track is shorter.
inline constexpr TrackLimits kLevelLimits{2500, 5000};

struct TrackProblem {
  std::string field;  // JSON pointer into the track file, e.g. "/points/7"
  std::string message;
};

// Two samples of the centre line that are not neighbours along the lap but come near in space.
struct CloseApproach {
  size_t first = 0, second = 0;  // sample indices, first < second
  float apart = 0;               // metres, measured across the ground (x and z)
  bool operator==(const CloseApproach&) const = default;
};

// The nearest such pair, when nearer than the limits' clearance (of several equally near, the
// one with the lowest indices). Pairs within twice the clearance along the lap are neighbours.
std::optional<CloseApproach> closestApproach(const TrackGeometry& track,
                                             const TrackLimits& limits = {});

std::vector<TrackProblem> problems(const TrackGeometry& track, const TrackLimits& limits = {});
// Throws ContentError "file:line: message" for the first problem, at the line of its field.
void check(const TrackGeometry& track, const TrackLimits& limits = {});

// Parse, build and check in one go.
TrackGeometry loadTrack(const std::filesystem::path& file, const std::string& shownName,
                        const TrackLimits& limits = {});

}  // namespace content
