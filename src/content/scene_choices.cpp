/*
 * Registers how "level" and "bike" pick a child of a scene group. Both read the menu and the
 * settings when asked, not when registered.
 */
#include "content/scene_choices.h"

#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"
#include "shared/BikeChoice.h"
#include "shared/SettingsKeys.h"

namespace content {

SceneChoices& SceneChoices::instance() {
  static SceneChoices* choices = new SceneChoices();
  return *choices;
}

const SceneChoices::Pick* SceneChoices::find(const std::string& name) const {
  auto it = picks_.find(name);
  return it == picks_.end() ? nullptr : &it->second;
}

namespace {

std::optional<size_t> chosenLevel(size_t count) {
  // Levels count from 1, indexes from 0: level 3 gives index 2, while 0 or a level above `count`
  // gives nothing.
  const int level = UIHandlerV2::lvlnumber;
  if (level < 1 || static_cast<size_t>(level) > count) return std::nullopt;
  return static_cast<size_t>(level - 1);
}

}  // namespace

void registerRaceChoices() {
  auto& choices = SceneChoices::instance();
  choices.add("level", chosenLevel);
  choices.add("bike", [](size_t count) -> std::optional<size_t> {
    // The 10 bounds the level; the number of bikes is `count`.
    if (!chosenLevel(10)) return std::nullopt;
    return chosenBikeIndex(platform::settings().getInt(keys::LastSelectedObject), count);
  });
}

}  // namespace content
