#pragma once
// A short account of a built track, for a command to print and for the docs' table.

#include <string>

namespace content {

struct TrackGeometry;

struct TrackSummary {
  std::string name;
  int style = 1;
  float lapLength = 0;
  float minRadius = 0;
  float minElevation = 0, maxElevation = 0;
  float maxGrade = 0;  // a fraction
  size_t waypoints = 0, brakeZones = 0, ramps = 0;
  size_t roadTriangles = 0, barrierTriangles = 0, groundTriangles = 0, rampTriangles = 0;
  size_t triangles = 0;
};

TrackSummary summarize(const TrackGeometry& track);
// Several lines, "name: value".
std::string describe(const TrackGeometry& track);
// One row of the table in docs/tracks.md, for the track file `file`.
std::string tableRow(const std::string& file, const TrackGeometry& track);

}  // namespace content
