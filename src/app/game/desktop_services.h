#pragma once
// The device services of the windowed game: a toast drawn over the game for its time, sharing
// that copies the text to the clipboard and says so in a toast, and the game's controls on the
// keyboard and gamepad. Headless runs keep the recording services.

#include <filesystem>

namespace platform {
class Engine;
class Window;
}  // namespace platform

namespace game {

// Throws std::runtime_error naming the file when the controls file is broken.
void installDesktopServices(platform::Engine& engine, platform::Window& window,
                            const std::filesystem::path& contentRoot);

}  // namespace game
