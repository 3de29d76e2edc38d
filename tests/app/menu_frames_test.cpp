// The menus drawn offscreen the way `kestrova --screenshot --menu` draws them: every panel
// without a GL error and with something in it, and the garage's bike in the paint the player
// chose. Skipped, with the reason, where no GL context can be made.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "app/game/menu_screenshot.h"
#include "app/offscreen_gl.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"

namespace {

namespace fs = std::filesystem;

class MenuFrame : public app_test::OffscreenGl, public ::testing::WithParamInterface<std::string> {
 protected:
  static game::GameOptions options(const std::string& panel) {
    game::GameOptions o;
    o.contentRoot = KESTROVA_SOURCE_DIR "/content";
    o.menu = panel;
    o.width = 640;
    o.height = 480;
    o.at = panel == "consent" ? 2.5 : 0.5;
    return o;
  }
  // Skips the test where there is no GL.
  static bool capture(const game::GameOptions& o, game::Capture& c) {
    try {
      c = game::captureMenu(o);
      return true;
    } catch (const std::runtime_error& e) {
      if (app_test::cannotDraw(e)) return false;
      throw;
    }
  }
};

TEST_P(MenuFrame, DrawsWithoutGlErrorsAndIsNotOneFlatColour) {
  game::Capture c;
  if (!capture(options(GetParam()), c)) GTEST_SKIP() << "no GL here";
  EXPECT_EQ(c.glErrors, "");
  ASSERT_EQ(c.rgba.size(), 640u * 480u * 4u);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < c.rgba.size(); i += 4 * 7)
    colours.insert(c.rgba[i] << 16 | c.rgba[i + 1] << 8 | c.rgba[i + 2]);
  EXPECT_GT(colours.size(), 20u) << GetParam() << " drew almost one colour";
}

INSTANTIATE_TEST_SUITE_P(Panels, MenuFrame, ::testing::ValuesIn(game::menuPanels()),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

TEST_F(MenuFrame, AnUnknownPanelIsAnError) {
  EXPECT_THROW(game::captureMenu(options("shop")), std::runtime_error);
}

// Clearly red and clearly blue pixels in the middle of the picture, where the garage shows its
// bike (the menu's own blues are greyer than the blue paint).
struct Tint {
  int red = 0, blue = 0;
};
Tint middleTint(const game::Capture& c) {
  Tint t;
  for (int y = c.height * 2 / 10; y < c.height * 7 / 10; ++y)
    for (int x = c.width * 3 / 10; x < c.width * 7 / 10; ++x) {
      const size_t i = (static_cast<size_t>(y) * c.width + x) * 4;
      const int r = c.rgba[i], g = c.rgba[i + 1], b = c.rgba[i + 2];
      if (r > g + 40 && r > b + 40) ++t.red;
      if (b > r + 40 && b > g + 30) ++t.blue;
    }
  return t;
}

TEST_F(MenuFrame, TheGarageBikeWearsTheStoredPaint) {
  struct Case {
    int paint;  // 0 red, 1 blue
    bool redder;
  };
  for (Case k : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(k.paint);
    const fs::path data =
        fs::temp_directory_path() /
        ("kestrova-menu-paint-" + std::to_string(::getpid()) + "-" + std::to_string(k.paint));
    fs::remove_all(data);
    fs::create_directories(data);
    {
      platform::Engine engine(platform::EngineOptions{1, data});
      engine.store().setInt("starter-10", k.paint);
      engine.store().setInt("starter-11", 0);
    }
    game::GameOptions o = options("garage");
    o.dataDir = data;
    game::Capture c;
    const bool drawn = capture(o, c);
    fs::remove_all(data);
    if (!drawn) GTEST_SKIP() << "no GL here";
    const Tint t = middleTint(c);
    const int painted = k.redder ? t.red : t.blue, other = k.redder ? t.blue : t.red;
    EXPECT_GT(painted, 100) << "red " << t.red << ", blue " << t.blue;
    EXPECT_LT(other, painted / 3) << "red " << t.red << ", blue " << t.blue;
  }
}

}  // namespace
