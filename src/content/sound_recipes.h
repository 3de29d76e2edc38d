#pragma once
// The game's sound clips: the recipes in content/sounds.json, synthesised into the engine's
// SoundLibrary at start-up. The file is {"clips": {"name": {recipe}, ...}}; the recipe keys are
// the fields of platform::SoundRecipe. Errors name the file and line ("sounds.json:12: ...").

#include <filesystem>
#include <map>
#include <string>

#include "platform/audio/sound_recipe.h"

namespace platform {
class Engine;
}

namespace content {

// Throws ContentError for a missing file, bad JSON, an unknown key or kind, or a bad value.
std::map<std::string, platform::SoundRecipe> loadSoundRecipes(const std::filesystem::path& file,
                                                              const std::string& shownName);

struct SoundLoadReport {
  size_t clips = 0;
  double seconds = 0;  // CPU time the synthesis took
  double audio = 0;    // seconds of sound made
};

// Loads contentRoot/sounds.json and adds every clip to the engine's SoundLibrary.
SoundLoadReport loadSounds(platform::Engine& engine, const std::filesystem::path& contentRoot);

}  // namespace content
