#include "app/game/screenshot.h"

#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/game/front_end.h"
#include "app/game/race_clock.h"
#include "app/game/race_events.h"
#include "app/game/race_pilot.h"
#include "app/game/race_session.h"
#include "app/game/rider_watch.h"
#include "app/sim/scratch_dir.h"
#include "bike/BikeCamera.h"
#include "menu/Playername.h"
#include "platform/core/engine.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/png_file.h"
#include "platform/store/settings_store.h"
#include "shared/SettingsKeys.h"

namespace game {

void saveScreenshot(FrontEnd& frontEnd, const std::filesystem::path& file) {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels = frontEnd.renderer().readPixels(w, h);
  platform::writePng(file, w, h, pixels);
}

std::filesystem::path screenshotName(const std::filesystem::path& folder) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path file = folder / (std::string("screenshot-") + stamp + ".png");
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = folder / (std::string("screenshot-") + stamp + "-" + std::to_string(n) + ".png");
  return file;
}

Capture captureRace(const GameOptions& options) {
  // An unwritable trace is known before the race is set up.
  std::ofstream traceFile;
  if (!options.trace.empty()) {
    traceFile.open(options.trace);
    if (!traceFile) throw std::runtime_error("cannot write " + options.trace.string());
  }
  useOffscreenDriver();
  sim::ScratchDir data(options.dataDir);
  platform::Engine engine(platform::EngineOptions{options.seed, data.path()});
  // A fresh store shows the race as a player who dismissed the name prompt sees it: their row
  // on the standings board reads the default name rather than nothing.
  if (options.dataDir.empty()) {
    engine.store().setString(keys::playername, Playername::kDefaultName);
    engine.store().setInt(keys::PNENTERED, 1);
  }
  const platform::WindowOptions w = offscreenWindow(options.width, options.height);
  FrontEnd frontEnd(engine, w);
  loadRace(engine, options.contentRoot, options.level > 0 ? options.level : 1);
  const RaceClock clock(engine, options.at);
  RacePilot pilot(engine, options.startDelay);
  std::unique_ptr<RiderWatch> watch;
  if (options.follow > 0 || !options.watch.empty()) {
    const auto angle = watchAngleNamed(options.watch.empty() ? "behind" : options.watch);
    if (!angle) throw std::runtime_error("--watch: no view named \"" + options.watch + "\"");
    watch = std::make_unique<RiderWatch>(engine, options.follow, *angle);
  }
  RaceEventLog events;
  events.watchRace(engine);
  const double loadedAt = engine.time().time();
  std::string errors;
  bool viewSet = false;
  // Game time runs at the headless rate, so the same options give the same picture.
  // The picture needs only its last second drawn (particles and marks build up over it); the
  // race before runs undrawn, many times faster on a software rasteriser.
  constexpr double kDrawnSeconds = 1.0;
  while (!clock.done() && !engine.quitRequested()) {
    const bool drawing = clock.near(kDrawnSeconds);
    frontEnd.setDrawing(drawing);
    frontEnd.pumpEvents();
    engine.frame();
    pilot.afterFrame();
    if (pilot.riding() && !viewSet) {
      if (auto* camera = engine.world().findObjectOfType<BikeCamera>())
        for (int i = 0; i < options.view; ++i) camera->CameraSwitch();
      viewSet = true;
    }
    if (watch) watch->afterFrame();
    events.afterFrame(engine.time().time() - loadedAt);
    errors += frontEnd.renderer().takeErrors();
    // A drawn frame is finished and shown, as in the window: the driver holds on to what a
    // frame drew until then.
    if (drawing) {
      frontEnd.renderer().finish();
      frontEnd.present();
    }
  }
  frontEnd.setDrawing(true);
  engine.frame();
  if (traceFile.is_open()) {
    events.writeCsv(traceFile);
    traceFile.close();
    if (!traceFile) throw std::runtime_error("cannot write " + options.trace.string());
  }
  return takeCapture(frontEnd, std::move(errors));
}

Capture takeCapture(FrontEnd& frontEnd, std::string errorsSoFar) {
  Capture c;
  c.glErrors = std::move(errorsSoFar) + frontEnd.renderer().takeErrors();
  c.rgba = frontEnd.renderer().readPixels(c.width, c.height);
  return c;
}

std::string writeCapture(const GameOptions& options, const Capture& capture) {
  platform::writePng(options.screenshot, capture.width, capture.height, capture.rgba);
  return capture.glErrors;
}

std::string raceScreenshot(const GameOptions& options) {
  return writeCapture(options, captureRace(options));
}

}  // namespace game
