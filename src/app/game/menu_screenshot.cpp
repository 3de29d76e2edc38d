/*
 * Renders one named menu panel to pixels with no visible window. captureMenu checks the name,
 * seeds the settings store, loads the start scene and, except for "start" and "consent", goes on
 * to scene 1 and works the menu through its own handler and buttons. runFor then plays frames
 * until the asked time is up, and takeCapture reads the picture together with the GL errors
 * gathered on the way. The store is written before any scene loads, so the scenes find the answers
 * already there.
 */
#include "app/game/menu_screenshot.h"

#include <stdexcept>
#include <utility>

#include "app/game/front_end.h"
#include "app/game/race_session.h"
#include "app/sim/scratch_dir.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "shared/SettingsKeys.h"

namespace game {

const std::vector<std::string>& menuPanels() {
  static const std::vector<std::string> panels = {"start",  "consent",  "main-menu",    "name",
                                                  "garage", "no-cash",  "level-select", "loading",
                                                  "quit",   "settings", "rate-us",      "unlocked"};
  return panels;
}

namespace {

// Looks the button up by its full scene path. A missing object and an object without a Button both
// throw, so a changed scene layout stops the capture instead of giving a picture of the wrong
// panel.
void tap(platform::Engine& engine, const std::string& path) {
  platform::GameObject* o = engine.world().findPath(path);
  auto* button = o ? o->getComponent<platform::Button>() : nullptr;
  if (!button) throw std::runtime_error("the main menu has no button " + path);
  button->tap();
}

// Draws and presents frames until the engine's real-time clock has moved on by `seconds`, adding
// each frame's GL errors to `errors`. With zero seconds no frame runs.
void runFor(platform::Engine& engine, FrontEnd& frontEnd, double seconds, std::string& errors) {
  const double end = engine.time().realtimeSinceStartup() + seconds;
  while (engine.time().realtimeSinceStartup() < end && !engine.quitRequested()) {
    frontEnd.pumpEvents();
    engine.frame();
    errors += frontEnd.renderer().takeErrors();
    frontEnd.renderer().finish();
    frontEnd.present();
  }
}

}  // namespace

Capture captureMenu(const GameOptions& options) {
  const std::string& panel = options.menu;
  bool known = false;
  for (const std::string& p : menuPanels()) known = known || p == panel;
  if (!known) throw std::runtime_error("no menu panel \"" + panel + "\"");
  useOffscreenDriver();
  // Declared before the engine, so it is destroyed after it: the folder object outlives the store
  // that uses its path.
  sim::ScratchDir data(options.dataDir);
  platform::Engine engine(platform::EngineOptions{options.seed, data.path()});
  const platform::WindowOptions w = offscreenWindow(options.width, options.height);
  FrontEnd frontEnd(engine, w);
  auto& store = engine.store();
  // A player who has answered the first start's questions, unless the picture is of them.
  if (panel != "consent" && !store.hasKey(keys::accepted)) store.setInt(keys::accepted, 1);
  if (panel != "name" && !store.hasKey(keys::PNENTERED)) store.setInt(keys::PNENTERED, 1);
  // Back from a won race with a bike due: the garage with the one-bike alert.
  if (panel == "unlocked") {
    // Set whatever the store already holds, unlike the two answers above, which keep an existing
    // value.
    store.setInt(keys::levelcompleted, 1);
    store.setInt(keys::UnlockNextBike, 1);
  }
  std::string errors;
  loadStart(engine, options.contentRoot);
  if (panel != "start" && panel != "consent") {
    engine.scenes().loadScene(1);
    // The load runs inside engine frames, so the menu handler can be looked up only after them.
    engine.frame();
    engine.frame();
    UIHandlerV2* menu = UIHandlerV2::instance.get();
    if (!menu) throw std::runtime_error("the main menu has no menu handler");
    if (panel == "garage" || panel == "no-cash") menu->NextButton();
    if (panel == "no-cash") {
      // The next bike, bought with too little cash.
      menu->ShopItems_Navigation("Right");
      menu->Buy();
    }
    // Next leads from the main menu to the garage and from there to the level selection, hence one
    // press above and two here.
    if (panel == "level-select" || panel == "loading") {
      menu->NextButton();
      menu->NextButton();
    }
    if (panel == "loading") tap(engine, "/Canvas/Panels/LevelSelection/Play");
    if (panel == "quit") menu->CrossButton();
    if (panel == "settings") tap(engine, "/Canvas/Panels/mainmenu/Settings");
    if (panel == "rate-us") tap(engine, "/Canvas/Panels/mainmenu/RateUs");
  }
  runFor(engine, frontEnd, options.at, errors);
  return takeCapture(frontEnd, std::move(errors));
}

std::string menuScreenshot(const GameOptions& options) {
  return writeCapture(options, captureMenu(options));
}

}  // namespace game
