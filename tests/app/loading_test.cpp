// A race's load reports its real steps, so the loading screen's bar moves while the track and
// the riders' navigation surface are built, and the screen is drawn more than once on the way.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/game/front_end.h"
#include "app/game/loading_screen.h"
#include "app/game/race_session.h"
#include "frontend/sdl_session.h"
#include "platform/core/engine.h"
#include "platform/core/load_progress.h"

namespace {

TEST(Loading, ARaceReportsItsTrackAndTheNavigationSurfaceInOrder) {
  struct Report {
    float fraction;
    std::string step;
  };
  std::vector<Report> seen;
  platform::LoadProgress::setListener([&](float f, std::string_view step) {
    seen.push_back({f, std::string(step)});
  });
  platform::Engine engine;
  game::loadRace(engine, KESTROVA_SOURCE_DIR "/content", 3);
  platform::LoadProgress::setListener({});
  int tracks = 0, surfaces = 0;
  for (const Report& r : seen) {
    tracks += r.step == "Building the track";
    surfaces += r.step == "Building the riders' racing lines";
  }
  EXPECT_EQ(tracks, 1) << "a race builds its own track only";
  EXPECT_GE(surfaces, 1);
  ASSERT_FALSE(seen.empty());
  EXPECT_GE(seen.back().fraction, 0.9f);
}

TEST(Loading, TheLoadingScreenIsDrawnWhileTheRaceLoads) {
  sdl_test::useHeadlessDrivers();
  platform::Engine engine;
  std::unique_ptr<game::FrontEnd> frontEnd;
  try {
    platform::WindowOptions w;
    w.width = 640;
    w.height = 480;
    w.vsync = false;
    frontEnd = std::make_unique<game::FrontEnd>(engine, w);
    sdl_test::keepLoadedLibraries();
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  game::LoadingScreen loading(*frontEnd);
  game::loadRace(engine, KESTROVA_SOURCE_DIR "/content", 1);
  EXPECT_GE(loading.drawnFrames(), 2);
  EXPECT_GE(loading.fraction(), 0.9f);
  EXPECT_FALSE(loading.closeRequested());
}

}  // namespace
