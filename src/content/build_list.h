#pragma once
// The game's scenes in build order, read from scenes.json in the content folder.

#include <memory>
#include <vector>

#include "platform/core/scene_manager.h"

namespace content {

class SceneLoader;

// Throws ContentError when scenes.json is missing or malformed. The entries keep `loader`.
std::vector<platform::SceneEntry> loadBuildList(std::shared_ptr<SceneLoader> loader);

}  // namespace content
