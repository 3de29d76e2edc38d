#pragma once
// Turns generated tracks into scene objects, and registers the content generators that do it:
//   "track"        one track into its object (road, barriers, ground, ramps, waypoints, brake
//                  zones, grid, finish slots, intro views, finish board)
//   "race_layout"  every level's track and the level-indexed start and finish groups the race
//                  controller reads; with "choose" (a scene choice, see SceneChoices) only the
//                  chosen level's, the other levels' children left unbuilt in their places

#include <filesystem>
#include <memory>
#include <string>

namespace platform {
class World;
class GameObject;
}  // namespace platform

namespace content {

struct TrackGeometry;

void registerTrackGenerators();

// Built once per file and shared: restarting a race does not rebuild the meshes.
std::shared_ptr<const TrackGeometry> trackGeometry(const std::filesystem::path& contentRoot,
                                                   const std::string& file, bool levelLimits);

void buildTrackObjects(platform::World& world, platform::GameObject& root,
                       const TrackGeometry& track);

}  // namespace content
