#pragma once
// The build list of scenes and their loading. A load asked for during a frame takes effect at the
// end of that frame: every object not kept across loads goes, then the new scene is built.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;
class Time;

struct SceneEntry {
  std::string name;
  std::function<void(World&)> build;
};

class SceneManager {
 public:
  SceneManager(World& world, Time& time) : world_(world), time_(time) {}

  void setBuildList(std::vector<SceneEntry> scenes) { scenes_ = std::move(scenes); }
  // Runs before the old scene's objects go (platform services reset their per-scene state).
  void setUnloadListener(std::function<void()> listener) { onUnload_ = std::move(listener); }
  // Replaces the scene with what `build` makes, outside the build list (content files, tests).
  void replaceWith(const std::function<void(World&)>& build);
  const std::vector<SceneEntry>& buildList() const { return scenes_; }
  int indexOf(std::string_view name) const;

  // False (and logged) when there is no such scene.
  bool loadScene(int index);
  bool loadScene(std::string_view name);
  void reload() {
    if (current_ >= 0) loadScene(current_);
  }
  bool loadPending() const { return pending_.has_value(); }
  int currentIndex() const { return current_; }
  std::string currentName() const;
  int loadCount() const { return loads_; }

  // End of frame. Exceptions from a scene's build (bad content) pass to the caller.
  void applyPendingLoad();
  // Loads at once, outside the frame loop (start-up, tests).
  void loadNow(int index);

 private:
  World& world_;
  Time& time_;
  std::vector<SceneEntry> scenes_;
  std::function<void()> onUnload_;
  std::optional<int> pending_;
  int current_ = -1;
  int loads_ = 0;
};

}  // namespace platform
