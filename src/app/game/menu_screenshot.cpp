#include "app/game/menu_screenshot.h"

#include <stdexcept>

#include "app/game/front_end.h"
#include "app/game/race_session.h"
#include "app/sim/scratch_dir.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/png_file.h"
#include "platform/store/settings_store.h"
#include "shared/SettingsKeys.h"

namespace game {

const std::vector<std::string>& menuPanels() {
  static const std::vector<std::string> panels = {"start",  "consent",      "main-menu", "name",
                                                  "garage", "level-select", "quit"};
  return panels;
}

namespace {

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
  sim::ScratchDir data(options.dataDir);
  platform::Engine engine(platform::EngineOptions{options.seed, data.path()});
  platform::WindowOptions w;
  w.width = options.width > 0 ? options.width : 1280;
  w.height = options.height > 0 ? options.height : 720;
  w.vsync = false;
  FrontEnd frontEnd(engine, w);
  auto& store = engine.store();
  // A player who has answered the first start's questions, unless the picture is of them.
  if (panel != "consent" && !store.hasKey(keys::accepted)) store.setInt(keys::accepted, 1);
  if (panel != "name" && !store.hasKey(keys::PNENTERED)) store.setInt(keys::PNENTERED, 1);
  std::string errors;
  loadStart(engine, options.contentRoot);
  if (panel != "start" && panel != "consent") {
    engine.scenes().loadScene(1);
    engine.frame();
    engine.frame();
    UIHandlerV2* menu = UIHandlerV2::instance.get();
    if (!menu) throw std::runtime_error("the main menu has no menu handler");
    if (panel == "garage") menu->NextButton();
    if (panel == "level-select") {
      menu->NextButton();
      menu->NextButton();
    }
    if (panel == "quit") menu->CrossButton();
  }
  runFor(engine, frontEnd, options.at, errors);
  Capture c;
  c.glErrors = errors + frontEnd.renderer().takeErrors();
  c.rgba = frontEnd.renderer().readPixels(c.width, c.height);
  return c;
}

std::string menuScreenshot(const GameOptions& options) {
  Capture c = captureMenu(options);
  platform::writePng(options.screenshot, c.width, c.height, c.rgba);
  return c.glErrors;
}

}  // namespace game
