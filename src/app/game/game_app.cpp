/*
 * Turns the command line into a GameOptions and runs one job from it. Parsing comes first, then
 * the checks on option combinations, then derived values such as the paths, the default picture
 * time and the mode. The display query and the sound recording return before the mode switch,
 * which takes a screenshot, times frames or starts play. Problems are reported on standard error
 * and through the exit status.
 */
#include "app/game/game_app.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/game/frame_bench.h"
#include "app/game/front_end.h"
#include "app/game/menu_screenshot.h"
#include "app/game/play_session.h"
#include "app/game/rider_watch.h"
#include "app/game/screenshot.h"
#include "app/sim/record_audio.h"
#include "platform/core/log.h"

namespace game {

namespace {

// An unset or empty environment variable falls back to the folder compiled in; --content takes
// precedence over both.
std::filesystem::path defaultContentRoot() {
  if (const char* env = std::getenv("KESTROVA_CONTENT"); env && *env) return env;
  return KESTROVA_CONTENT_DIR;
}

// "1280x720" into its two numbers.
bool parseSize(const std::string& text, int& w, int& h) {
  char x = 0, rest = 0;
  // The fourth conversion catches trailing text: "1280x720" fills three and passes, "1280x720p"
  // fills four and "1280" only one, so both are refused.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X'))
    return false;
  return w >= 64 && h >= 64 && w <= 7680 && h <= 4320;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"kestrova: the motorbike racer"};
  GameOptions o;
  std::string dataDir, contentDir, size;
  app.add_option("--data-dir", dataDir, "folder of the saved progress (default: the user's)");
  app.add_option("--content", contentDir, "content folder");
  // The range applies to a given value; without the option the level stays 0, read below as no
  // level asked for.
  app.add_option("--level", o.level, "go straight into a race of this level")
      ->check(CLI::Range(1, 10));
  app.add_option("--seed", o.seed, "seed of the run's random source");
  app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 toggles)");
  app.add_option("--size", size, "window or picture size, WIDTHxHEIGHT");
  std::string shot;
  app.add_option("--screenshot", shot,
                 "race offscreen with the autopilot and write a PNG at --at seconds");
  app.add_option("--at", o.at, "game seconds after the race is loaded (screenshot)")
      ->check(CLI::Range(0.0, 3600.0));
  app.add_option("--menu", o.menu, "screenshot a menu panel instead of a race")
      ->check(CLI::IsMember(menuPanels()));
  app.add_option("--view", o.view, "camera view for the screenshot (0 is the chase camera)")
      ->check(CLI::Range(0, 16));
  app.add_option("--follow", o.follow, "screenshot computer rider N from behind (1 is the first)")
      ->check(CLI::Range(1, 16));
  app.add_option("--watch", o.watch,
                 "screenshot the player's bike (or --follow's) from behind, side, ahead or above")
      ->check(CLI::IsMember(watchAngleNames()));
  app.add_option("--start-delay", o.startDelay,
                 "game seconds the player waits on the grid before the autopilot rides")
      ->check(CLI::Range(0.0, 3600.0));
  std::string trace;
  app.add_option("--trace", trace,
                 "write the screenshot race's crashes, sparks, dust and skid marks to a CSV file");
  bool bench = false;
  app.add_flag("--bench-frames", bench, "race offscreen with the autopilot and time its frames");
  app.add_option("--seconds", o.seconds, "game seconds to measure (bench) or to record (audio)")
      ->check(CLI::Range(1.0, 3600.0));
  app.add_flag("--json", o.json, "print the bench figures as one JSON object");
  std::string recordAudio;
  app.add_option("--record-audio", recordAudio,
                 "race headless with the autopilot and write its mixed sound to a WAV file");
  bool hasDisplay = false;
  app.add_flag("--has-display", hasDisplay, "exit 0 when a window can open here, 1 otherwise");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error. A request for help has code 0 and keeps it; CLI11's
    // various error codes all become 2.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  // Without --size both numbers stay 0, and the default size is chosen later.
  if (!size.empty() && !parseSize(size, o.width, o.height)) {
    std::cerr << "kestrova: --size is WIDTHxHEIGHT, for example 1280x720\n";
    return 2;
  }
  if (!shot.empty() && bench) {
    std::cerr << "kestrova: --screenshot and --bench-frames are separate runs\n";
    return 2;
  }
  if (!o.menu.empty() && (shot.empty() || o.level > 0)) {
    std::cerr << "kestrova: --menu goes with --screenshot and without --level\n";
    return 2;
  }
  // count() tells whether the option was typed, so even a default value such as --view 0 is
  // refused outside a race picture.
  for (const char* race : {"--follow", "--watch", "--trace", "--view", "--start-delay"})
    if (app.count(race) > 0 && (shot.empty() || !o.menu.empty())) {
      std::cerr << "kestrova: " << race << " goes with --screenshot of a race, not --menu\n";
      return 2;
    }
  // A menu has settled after a second and a half; the consent panel opens after two.
  if (!o.menu.empty() && app.count("--at") == 0) o.at = o.menu == "consent" ? 2.5 : 1.5;
  o.contentRoot = contentDir.empty() ? defaultContentRoot() : std::filesystem::path(contentDir);
  o.dataDir = dataDir;
  o.screenshot = shot;
  o.trace = trace;
  o.mode = !shot.empty() ? GameMode::Screenshot : bench ? GameMode::BenchFrames : GameMode::Play;
  // Answered after the option checks, so a bad combination still exits with 2.
  if (hasDisplay) return displayAvailable() ? 0 : 1;
  // Tested ahead of the mode switch, so --record-audio takes precedence over --screenshot or
  // --bench-frames.
  if (!recordAudio.empty()) {
    sim::RecordAudioOptions r;
    r.level = o.level > 0 ? o.level : 1;
    r.seed = o.seed;
    r.seconds = o.seconds;
    r.out = recordAudio;
    r.contentRoot = o.contentRoot;
    r.dataDir = o.dataDir;
    platform::log::setPrintLevel(platform::LogLevel::Warning);
    return sim::recordAudioCommand(r, std::cout, std::cerr);
  }

  // A std::exception from any of the jobs ends as one line and status 2, for example when FrontEnd
  // cannot open its window.
  try {
    switch (o.mode) {
      case GameMode::Screenshot: {
        platform::log::setPrintLevel(platform::LogLevel::Warning);
        // Both functions return GL errors as text; empty means none were reported.
        const std::string errors = o.menu.empty() ? raceScreenshot(o) : menuScreenshot(o);
        if (!errors.empty()) {
          std::cerr << "kestrova: GL errors while drawing: " << errors << "\n";
          return 2;
        }
        return 0;
      }
      case GameMode::BenchFrames: {
        platform::log::setPrintLevel(platform::LogLevel::Warning);
        printFigures(benchFrames(o), o.json, std::cout);
        return 0;
      }
      case GameMode::Play:
        // Checked before play() so that a missing display gives status 1 and a hint, where an
        // exception would give 2.
        if (!displayAvailable()) {
          std::cerr << "kestrova: no display to open a window on; for a headless race run "
                       "kestrova-sim race --level 1\n";
          return 1;
        }
        return play(o);
    }
  } catch (const std::exception& e) {
    std::cerr << "kestrova: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace game
