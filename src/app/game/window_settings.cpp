/*
 * Overlays the stored window size and fullscreen flag on the caller's defaults, and writes a live
 * window's state back through the same size check, so a size that reading would refuse is not
 * stored.
 */
#include "app/game/window_settings.h"

#include "platform/store/settings_store.h"

namespace game {

namespace {
bool plausible(int w, int h) {
  return w >= 640 && h >= 480 && w <= 7680 && h <= 4320;
}
void setIfChanged(platform::SettingsStore& store, const char* key, int value) {
  // A missing key is written even if getInt would happen to return the same value for it.
  if (!store.hasKey(key) || store.getInt(key) != value) store.setInt(key, value);
}
}  // namespace

platform::WindowOptions rememberedWindow(const platform::SettingsStore& store,
                                         platform::WindowOptions defaults) {
  if (store.hasKey(kWindowWidthKey) && store.hasKey(kWindowHeightKey)) {
    const int w = store.getInt(kWindowWidthKey), h = store.getInt(kWindowHeightKey);
    // Width and height are taken as a pair: a stored 1920x200 leaves both defaults in place.
    if (plausible(w, h)) {
      defaults.width = w;
      defaults.height = h;
    }
  }
  if (store.hasKey(kWindowFullscreenKey))
    defaults.fullscreen = store.getInt(kWindowFullscreenKey) != 0;
  return defaults;
}

void rememberWindow(platform::SettingsStore& store, const platform::Window& window) {
  setIfChanged(store, kWindowFullscreenKey, window.fullscreen() ? 1 : 0);
  // A fullscreen window's size is the screen's: keep the windowed size for next time.
  if (window.fullscreen() || !plausible(window.width(), window.height())) return;
  setIfChanged(store, kWindowWidthKey, window.width());
  setIfChanged(store, kWindowHeightKey, window.height());
}

}  // namespace game
