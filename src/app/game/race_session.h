#pragma once
// A race set up the way kestrova-sim races: the build list, the start scene (its ad service
// stays), then the gameplay scene of the chosen level. Shared by play, screenshots and benches.

#include <filesystem>

namespace platform {
class Engine;
}

namespace game {

// Loads the start scene and then the race of `level`; the load runs inside engine frames, so a
// loading screen listening to the load's progress sees every step. Throws std::runtime_error.
void loadRace(platform::Engine& engine, const std::filesystem::path& contentRoot, int level);
// The build list from scene 0, as a player starts the game.
void loadStart(platform::Engine& engine, const std::filesystem::path& contentRoot);

}  // namespace game
