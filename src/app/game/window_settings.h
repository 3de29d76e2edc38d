#pragma once
// The window's size and fullscreen state, remembered between runs in the store under keys of
// the program's own (the game's keys are untouched).

#include "platform/window/window.h"

namespace platform {
class SettingsStore;
}

namespace game {

inline constexpr const char* kWindowWidthKey = "window.width";
inline constexpr const char* kWindowHeightKey = "window.height";
inline constexpr const char* kWindowFullscreenKey = "window.fullscreen";

// The remembered state over the defaults; sizes outside 640x480..7680x4320 are ignored.
platform::WindowOptions rememberedWindow(const platform::SettingsStore& store,
                                         platform::WindowOptions defaults);
// Stores only what changed, so a quit writes nothing when nothing moved.
void rememberWindow(platform::SettingsStore& store, const platform::Window& window);

}  // namespace game
