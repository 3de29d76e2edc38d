#pragma once
// A level's track props from compact data: checkpoints, speed gates, respawn poses, chance-missed
// triggers, boost pickups (optionally chained), boost-cancel zones, coins, cash, fuel cans and
// the bike pickup, each placed by distance along the lap. A level entry of "race_layout" lists
// them under "props":
//
//   {"kind": "checkpoint", "at": [400, 900], "set": "CheckpointL8L1"}
//   {"kind": "boost", "at": [600, 1800], "across": -3, "chain": true}
//
// "set" puts the props in a named group of the level (made on first use; "hidden": true makes
// the group start hidden, for the lap-2 sets); without one they go in the level's "Props".

#include <nlohmann/json.hpp>
#include <string>

namespace platform {
class GameObject;
}

namespace content {

struct GeneratorCall;
struct TrackGeometry;

void buildTrackProps(const GeneratorCall& call, platform::GameObject& level,
                     const TrackGeometry& track, const nlohmann::json& props,
                     const std::string& member);

}  // namespace content
