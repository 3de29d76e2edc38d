#pragma once
// Gets an engine ready to race a level: the game's build list from the content folder, the
// player's input, and the chosen level. Races, the benchmark and its figures start here.

#include <filesystem>

namespace platform {
class Engine;
}

namespace sim {

// Returns the gameplay scene's build index for the caller to load; throws std::runtime_error
// when the build list has none.
int prepareRace(platform::Engine& engine, const std::filesystem::path& contentRoot, int level);

}  // namespace sim
