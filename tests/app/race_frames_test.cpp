// Every level's race drawn offscreen the way `kestrova --screenshot` draws it: no GL error, and a
// picture with something in it; the picture's own cameras and its trace of the race. Skipped,
// with the reason, where no GL context can be made.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "app/game/screenshot.h"
#include "app/offscreen_gl.h"

namespace {

class RaceFrame : public app_test::OffscreenGl, public ::testing::WithParamInterface<int> {};

TEST_P(RaceFrame, DrawsWithoutGlErrorsAndIsNotOneFlatColour) {
  game::GameOptions o;
  o.contentRoot = KESTROVA_SOURCE_DIR "/content";
  o.level = GetParam();
  o.width = 640;
  o.height = 480;
  // The intro's first camera over the track, after the instruction panel has gone.
  o.at = 2;
  game::Capture c;
  try {
    c = game::captureRace(o);
  } catch (const std::runtime_error& e) {
    if (app_test::cannotDraw(e)) GTEST_SKIP() << e.what();
    throw;
  }
  EXPECT_EQ(c.glErrors, "");
  ASSERT_EQ(c.width, 640);
  ASSERT_EQ(c.height, 480);
  ASSERT_EQ(c.rgba.size(), 640u * 480u * 4u);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < c.rgba.size(); i += 4 * 7)
    colours.insert(c.rgba[i] << 16 | c.rgba[i + 1] << 8 | c.rgba[i + 2]);
  EXPECT_GT(colours.size(), 200u) << "level " << GetParam() << " drew almost one colour";
}

INSTANTIATE_TEST_SUITE_P(Levels, RaceFrame, ::testing::Range(1, 11),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

game::Capture captureOrSkip(const game::GameOptions& o, std::string& skip) {
  try {
    return game::captureRace(o);
  } catch (const std::runtime_error& e) {
    if (!app_test::cannotDraw(e)) throw;
    skip = e.what();
  }
  return {};
}

// How many bytes of two same-sized pictures differ.
size_t differingBytes(const game::Capture& a, const game::Capture& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) n += a.rgba[i] != b.rgba[i];
  return n;
}

// A small picture of level 1's race at `at` seconds.
game::GameOptions levelOneShot(double at) {
  game::GameOptions o;
  o.contentRoot = KESTROVA_SOURCE_DIR "/content";
  o.level = 1;
  o.width = 320;
  o.height = 180;
  o.at = at;
  return o;
}

}  // namespace

// --follow watches a computer rider through a camera of its own: another picture than the
// player's chase camera, and a rider the level does not have is a clear error.
using RaceFrameFollow = app_test::OffscreenGl;

TEST_F(RaceFrameFollow, WatchesTheRiderAndRefusesOneTheLevelLacks) {
  game::GameOptions o = levelOneShot(30);
  std::string skip;
  const game::Capture player = captureOrSkip(o, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  o.follow = 2;
  const game::Capture rider = captureOrSkip(o, skip);
  ASSERT_EQ(rider.rgba.size(), player.rgba.size());
  EXPECT_EQ(rider.glErrors, "");
  EXPECT_GT(differingBytes(rider, player), rider.rgba.size() / 4)
      << "the same view as the player's camera";

  o.follow = 9;  // the race scene has seven at most
  try {
    game::captureRace(o);
    FAIL() << "no error for a rider the level lacks";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "--follow: the level has no rider 9");
  }
}

// --watch puts the picture's own camera on the player's bike, and --trace lists what the race
// showed: held on the grid for 3 s, the player rides into the pack, and sparks fly.
using RaceFrameWatch = app_test::OffscreenGl;

TEST_F(RaceFrameWatch, SeesThePlayerFromTheSideAndTracesItsSparks) {
  // Before the player comes off and the respawn overlay veils the screen.
  game::GameOptions o = levelOneShot(37.5);
  o.startDelay = 3;
  std::string skip;
  const game::Capture chase = captureOrSkip(o, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const auto trace = std::filesystem::temp_directory_path() /
                     ("kestrova-trace-" + std::to_string(::getpid()) + ".csv");
  o.watch = "side";
  o.trace = trace;
  const game::Capture side = captureOrSkip(o, skip);
  ASSERT_EQ(side.rgba.size(), chase.rgba.size());
  EXPECT_EQ(side.glErrors, "");
  EXPECT_GT(differingBytes(side, chase), side.rgba.size() / 4)
      << "the same view as the chase camera";

  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  const std::string csv = text.str();
  std::filesystem::remove(trace);
  EXPECT_EQ(csv.rfind("time,racer,name,event,", 0), 0u) << csv;
  // A fresh store rides as a player who dismissed the name prompt.
  EXPECT_NE(csv.find(",Player,Player01,sparks,"), std::string::npos) << csv;
}
