#pragma once
// A track as written in its data file (content/tracks/NAME.json): a closed centre line through
// control points plus the numbers the generator and the scene builder need.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace content {

class JsonDocument;

// Two environments: open coastal hills, or wooded town outskirts.
enum class TrackStyle { coast = 1, forest = 2 };

struct ControlPoint {
  float x = 0, z = 0, elevation = 0;
  std::optional<float> bankDegrees;  // positive lowers the right edge; none: from the curvature
};

// Carried for the scene builder; the generator does not use it.
struct SceneryRecipe {
  float trees = 0.5f;  // 0..1
  float rocks = 0.2f;  // 0..1
  uint32_t seed = 1;
};

// A kicker across the road: rises from 0 to `height` over `length`, then drops.
struct RampPlan {
  float distance = 0;  // along the lap, where it starts
  float length = 8;
  float height = 1;
  float width = 0;  // 0: the road width
};

struct TrackPlan {
  std::string name;
  TrackStyle style = TrackStyle::coast;
  float roadWidth = 12;
  float maxBankingDegrees = 8;
  float barrierHeight = 1.2f;  // metres above the kerb
  float waypointSpacing = 25;
  int gridSlots = 12;
  SceneryRecipe scenery;
  std::vector<RampPlan> ramps;
  std::vector<ControlPoint> points;  // point 0 is on the start line; the lap runs in order
  // The file it came from, so later checks can point at a line; null when made in code.
  std::shared_ptr<const JsonDocument> source;
};

// Throw ContentError "file:line: message" for a bad value.
TrackPlan parseTrackPlan(std::shared_ptr<const JsonDocument> doc);
TrackPlan loadTrackPlan(const std::filesystem::path& file, const std::string& shownName);

}  // namespace content
