/*
 * Runs the game in a window, on one thread, until the player quits. play sets up the engine,
 * window, services and sound, loads a race or the start scene, and then loops: pump events,
 * advance the game by the measured time, present, and sleep off what is left of the frame. Window
 * settings come from the engine's store and go back to it.
 */
#include "app/game/play_session.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/game/desktop_services.h"
#include "app/game/front_end.h"
#include "app/game/loading_screen.h"
#include "app/game/race_session.h"
#include "app/game/screenshot.h"
#include "app/game/window_settings.h"
#include "content/sound_recipes.h"
#include "platform/audio/al/openal_audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"

namespace game {

namespace {
// A frame longer than this (a stall, a debugger) is not made up for in one jump.
constexpr float kLongestFrame = 0.1f;
// Without vsync (some drivers, virtual displays) frames are paced to this rate by sleeping.
constexpr std::chrono::microseconds kFramePace{16667};
constexpr const char* kPauseButton = "/Canvas/gameplay/Pause";
}  // namespace

// Time scale 0 counts as paused already, so a second call does not tap again. A button that is
// missing, hidden with its parents or not interactable gives false.
bool pauseRace(platform::Engine& engine) {
  if (engine.time().timeScale() == 0) return false;
  platform::GameObject* o = engine.world().findPath(kPauseButton);
  auto* button = o && o->activeInHierarchy() ? o->getComponent<platform::Button>() : nullptr;
  if (!button || !button->interactable) return false;
  button->tap();
  return true;
}

int play(const GameOptions& options) {
  const std::filesystem::path dataDir =
      options.dataDir.empty() ? platform::SettingsStore::defaultDataDir() : options.dataDir;
  platform::Engine engine(platform::EngineOptions{options.seed, dataDir});
  // The remembered window is the base and the options go over it: width and height are replaced
  // together, and the fullscreen option can switch fullscreen on but not off.
  platform::WindowOptions w = rememberedWindow(engine.store(), {});
  if (options.width > 0) {
    w.width = options.width;
    w.height = options.height;
  }
  if (options.fullscreen) w.fullscreen = true;
  FrontEnd frontEnd(engine, w);
  installDesktopServices(engine, frontEnd.window(), options.contentRoot);
  content::loadSounds(engine, options.contentRoot);
  engine.addModule(std::make_unique<platform::OpenAlAudio>());
  // Must exist before the load to hear its progress. A close request made while loading is still
  // set afterwards and keeps the loop from starting.
  LoadingScreen loading(frontEnd);
  if (options.level > 0)
    loadRace(engine, options.contentRoot, options.level);
  else
    loadStart(engine, options.contentRoot);

  using Clock = std::chrono::steady_clock;
  // Started after the load, so the loading time does not count towards the first frame.
  auto last = Clock::now();
  bool wasFocused = frontEnd.window().focused();
  auto& input = platform::Input::of(engine);
  while (!loading.closeRequested() && !engine.quitRequested()) {
    if (!frontEnd.pumpEvents()) break;
    const auto now = Clock::now();
    // A 0.5 s stall advances the game by 0.1 s and the other 0.4 s is dropped; an ordinary 0.016 s
    // passes unchanged.
    const float dt =
        std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, kLongestFrame);
    last = now;
    engine.frame(dt);
    // Taken before present(), while the frame just drawn is the current one. A failed save is
    // logged and play goes on.
    if (input.getKeyDown(platform::Key::F12)) {
      const auto file = screenshotName(engine.dataDir());
      try {
        saveScreenshot(frontEnd, file);
        platform::log::info("screenshot saved: {}", file.string());
      } catch (const std::exception& e) {
        platform::log::warn("{}", e.what());
      }
    }
    frontEnd.present();
    // Includes the time spent in present(), so a display that already held the frame for 16667 µs
    // adds no sleep; after 6000 µs the sleep is 10667 µs.
    const auto spent = Clock::now() - now;
    if (spent < kFramePace) std::this_thread::sleep_for(kFramePace - spent);
    if (input.getKeyDown(platform::Key::F11)) {
      frontEnd.window().setFullscreen(!frontEnd.window().fullscreen());
      rememberWindow(engine.store(), frontEnd.window());
    }
    const bool focused = frontEnd.window().focused();
    // Acts only on the change from focused to unfocused; getting the focus back does not resume
    // the race.
    if (wasFocused && !focused) pauseRace(engine);
    wasFocused = focused;
  }
  rememberWindow(engine.store(), frontEnd.window());
  return 0;
}

}  // namespace game
