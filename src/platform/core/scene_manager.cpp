/*
 * Turns load requests into a replaced world. loadScene checks the index or name and stores just
 * the index. applyPendingLoad later hands it through loadNow to replaceWith, which clears the old
 * scene, counts the load and runs the build function.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace platform {

int SceneManager::indexOf(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneManager::loadScene(int index) {
  if (index < 0 || index >= static_cast<int>(scenes_.size())) {
    log::error("no scene with build index {}", index);
    return false;
  }
  // The last request before applyPendingLoad wins.
  pending_ = index;
  return true;
}

bool SceneManager::loadScene(std::string_view name) {
  int index = indexOf(name);
  if (index < 0) {
    log::error("no scene named \"{}\" in the build list", name);
    return false;
  }
  pending_ = index;
  return true;
}

std::string SceneManager::currentName() const {
  return current_ >= 0 && current_ < static_cast<int>(scenes_.size()) ? scenes_[current_].name
                                                                      : std::string();
}

void SceneManager::applyPendingLoad() {
  if (!pending_) return;
  int index = *pending_;
  // Cleared before loading, so a request made by the build itself stays pending, and a build that
  // throws is not tried again.
  pending_.reset();
  loadNow(index);
}

void SceneManager::loadNow(int index) {
  current_ = index;
  replaceWith(scenes_.at(static_cast<size_t>(index)).build);
}

void SceneManager::replaceWith(const std::function<void(World&)>& build) {
  if (onUnload_) onUnload_();
  world_.unloadScene();
  ++loads_;
  time_.markLevelLoad();
  world_.beginBatch();
  // endBatch has to match beginBatch even when the build throws.
  try {
    if (build) build(world_);
  } catch (...) {
    world_.endBatch();
    throw;
  }
  world_.endBatch();
}

}  // namespace platform
