// The game program's own logic: the remembered window, frame-time percentiles, pausing a race
// when the window loses focus.

#include <gtest/gtest.h>

#include "app/game/frame_bench.h"
#include "app/game/play_session.h"
#include "app/game/race_pilot.h"
#include "app/game/race_session.h"
#include "app/game/window_settings.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"

namespace {

// A window without a screen: tests set its size and fullscreen flag directly, and the calls for
// events, drawing and the clipboard do nothing.
class FakeWindow : public platform::Window {
 public:
  int w = 1280, h = 720;
  bool full = false;
  int width() const override { return w; }
  int height() const override { return h; }
  bool fullscreen() const override { return full; }
  void setFullscreen(bool on) override { full = on; }
  bool pumpEvents(platform::Engine&) override { return true; }
  bool focused() const override { return true; }
  void present() override {}
  void setClipboardText(const std::string&) override {}
};

// One row of the table below: the values put in the store, then the window options expected back.
struct Remembered {
  const char* name;
  int width, height, fullscreen;  // -1: no key
  int wantWidth, wantHeight;
  bool wantFullscreen;
};

class RememberedWindow : public ::testing::TestWithParam<Remembered> {};

TEST_P(RememberedWindow, ReadsTheStoreOverTheDefaults) {
  const Remembered& c = GetParam();
  platform::Engine engine;
  auto& store = engine.store();
  // A negative value leaves the key unwritten, which is how a row tests a missing key rather than
  // a stored number.
  if (c.width >= 0) store.setInt(game::kWindowWidthKey, c.width);
  if (c.height >= 0) store.setInt(game::kWindowHeightKey, c.height);
  if (c.fullscreen >= 0) store.setInt(game::kWindowFullscreenKey, c.fullscreen);
  platform::WindowOptions o = game::rememberedWindow(store, {});
  EXPECT_EQ(o.width, c.wantWidth);
  EXPECT_EQ(o.height, c.wantHeight);
  EXPECT_EQ(o.fullscreen, c.wantFullscreen);
}

// Width and height count only as a pair: 1600 without a height, or 100000 beside a usable 900,
// gives the whole default 1280 by 720. The fullscreen flag is read on its own, so it holds even
// with no size stored.
INSTANTIATE_TEST_SUITE_P(Window, RememberedWindow,
                         ::testing::Values(Remembered{"nothing", -1, -1, -1, 1280, 720, false},
                                           Remembered{"size", 1600, 900, -1, 1600, 900, false},
                                           Remembered{"fullscreen", -1, -1, 1, 1280, 720, true},
                                           Remembered{"width_only", 1600, -1, -1, 1280, 720, false},
                                           Remembered{"too_small", 100, 80, 0, 1280, 720, false},
                                           Remembered{"absurd", 100000, 900, 0, 1280, 720, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RememberWindow, KeepsTheWindowedSizeWhileFullscreenAndWritesOnlyChanges) {
  platform::Engine engine;
  auto& store = engine.store();
  FakeWindow w;
  w.w = 1024;
  w.h = 768;
  game::rememberWindow(store, w);
  EXPECT_EQ(store.getInt(game::kWindowWidthKey), 1024);
  EXPECT_EQ(store.getInt(game::kWindowFullscreenKey), 0);
  // Going fullscreen changes the reported size as well, as a real display would; the stored 1024
  // by 768 must survive so that leaving fullscreen can bring it back.
  w.full = true;
  w.w = 2560;
  w.h = 1440;
  game::rememberWindow(store, w);
  EXPECT_EQ(store.getInt(game::kWindowFullscreenKey), 1);
  EXPECT_EQ(store.getInt(game::kWindowWidthKey), 1024);
  EXPECT_EQ(store.getInt(game::kWindowHeightKey), 768);
  // None of the game's own keys is touched.
  for (const auto& e : store.entries()) EXPECT_EQ(e.key.rfind("window.", 0), 0u) << e.key;
}

// The values are out of order on purpose, since the function has to rank them itself. With ten
// values, 95 percent gives rank 9.5, rounded up to the tenth value, 10; 50 percent gives the
// fifth, 5. Zero percent would be rank 0 and is held at the first value.
TEST(Percentile, NearestRank) {
  const std::vector<double> ten = {10, 1, 9, 2, 8, 3, 7, 4, 6, 5};
  struct Case {
    double p, want;
  };
  for (Case c : {Case{50, 5}, Case{95, 10}, Case{99, 10}, Case{10, 1}, Case{0, 1}, Case{100, 10}})
    EXPECT_EQ(game::percentile(ten, c.p), c.want) << c.p;
  // An empty list has no rank to pick and yields 0.
  EXPECT_EQ(game::percentile({}, 50), 0);
}

// A lost focus presses the race's pause button: the game stops behind the pause panel, and a
// second loss while paused presses nothing.
TEST(FocusPause, PausesARunningRaceOnce) {
  platform::Engine engine;
  game::loadRace(engine, KESTROVA_SOURCE_DIR "/content", 1);
  game::RacePilot pilot(engine);
  // Runs until the pilot reports riding, but for at most 2400 frames, so a race that never gets
  // going fails at the assertion below instead of hanging.
  for (int i = 0; i < 60 * 40 && !pilot.riding(); ++i) {
    engine.frame();
    pilot.afterFrame();
  }
  ASSERT_TRUE(pilot.riding());
  engine.runFrames(30);
  // Time must be running here, or the zero checked after the pause would prove nothing.
  ASSERT_GT(engine.time().timeScale(), 0);
  EXPECT_TRUE(game::pauseRace(engine));
  // The frames between press and check let the pause take effect.
  engine.runFrames(2);
  EXPECT_EQ(engine.time().timeScale(), 0);
  // The return value tells whether a pause was made, so an already paused race gives false.
  EXPECT_FALSE(game::pauseRace(engine));
}

}  // namespace
