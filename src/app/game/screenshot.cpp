#include "app/game/screenshot.h"

#include <ctime>
#include <stdexcept>
#include <utility>

#include "app/game/front_end.h"
#include "app/game/race_clock.h"
#include "app/game/race_pilot.h"
#include "app/game/race_session.h"
#include "app/sim/scratch_dir.h"
#include "bike/BikeCamera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/png_file.h"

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

namespace {

// A camera of the screenshot's own, above and behind a computer rider: it watches the rider's
// sparks, dust and marks without taking the race's camera, whose buttons steer the player.
class RiderWatch {
 public:
  RiderWatch(platform::Engine& engine, int rider) {
    if (rider <= 0) return;
    const std::string path = "/Riders/Rider" + std::to_string(rider);
    bike_ = engine.world().findPath(path);
    if (!bike_)
      throw std::runtime_error("--follow: the level has no rider " + std::to_string(rider));
    platform::GameObject& o = engine.world().createObject("Screenshot Camera");
    camera_ = &o.addComponent<platform::Camera>();
    camera_->depth = 100;  // over every camera of the scene
    camera_->farClipPlane = 1500;
  }

  void afterFrame() {
    if (!camera_) return;
    platform::Transform& bike = bike_->transform();
    platform::Vec3 back = bike.forward();
    back.y = 0;
    back = back.magnitude() > 0.1f ? back.normalized() : platform::Vec3{0, 0, 1};
    platform::Transform& cam = camera_->transform();
    cam.setPosition(bike.position() - back * 7.0f + platform::Vec3{0, 3.0f, 0});
    cam.lookAt(bike.position() + back * 2.0f);
  }

 private:
  platform::GameObject* bike_ = nullptr;
  platform::Camera* camera_ = nullptr;
};

}  // namespace

Capture captureRace(const GameOptions& options) {
  useOffscreenDriver();
  sim::ScratchDir data(options.dataDir);
  platform::Engine engine(platform::EngineOptions{options.seed, data.path()});
  const platform::WindowOptions w = offscreenWindow(options.width, options.height);
  FrontEnd frontEnd(engine, w);
  loadRace(engine, options.contentRoot, options.level > 0 ? options.level : 1);
  const RaceClock clock(engine, options.at);
  RacePilot pilot(engine);
  RiderWatch watch(engine, options.follow);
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
    watch.afterFrame();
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
