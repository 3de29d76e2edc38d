#include "app/sim/sim_app.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/sim/ride.h"
#include "app/sim/scenario.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace sim {

namespace {
std::filesystem::path defaultContentRoot() {
  if (const char* env = std::getenv("KESTROVA_CONTENT"); env && *env) return env;
  return KESTROVA_CONTENT_DIR;
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"kestrova-sim: runs Kestrova headless for automation, tests and benchmarks"};
  app.require_subcommand(1);
  std::string dataDir, contentDir;
  uint64_t seed = 1;
  bool quiet = false;

  auto common = [&](CLI::App* sub) {
    sub->add_option("--data-dir", dataDir,
                    "folder of the saved settings (default: the user's data folder)");
    sub->add_option("--content", contentDir, "content folder");
    sub->add_option("--seed", seed, "seed of the run's random source");
    sub->add_flag("--quiet", quiet, "print only warnings and errors from the game's log");
  };

  std::string scenario;
  CLI::App* script = app.add_subcommand("script", "run a scenario file");
  script->add_option("file", scenario, "the scenario")->required();
  common(script);

  RideOptions ride;
  std::string rideCsv, rideScene;
  CLI::App* rideCmd =
      app.add_subcommand("ride", "ride one bike on the test track from an input script");
  rideCmd->add_option("script", ride.script, "the input script (docs/ride.md)")->required();
  rideCmd->add_option("--csv", rideCsv, "write one row per frame to this file");
  rideCmd->add_option("--scene", rideScene, "scene file to ride in (default scenes/ride.json)");
  common(rideCmd);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (quiet) platform::log::setPrintLevel(platform::LogLevel::Warning);

  RunOptions options;
  options.seed = seed;
  options.contentRoot =
      contentDir.empty() ? defaultContentRoot() : std::filesystem::path(contentDir);
  options.dataDir =
      dataDir.empty() ? platform::SettingsStore::defaultDataDir() : std::filesystem::path(dataDir);

  if (*rideCmd) {
    ride.contentRoot = options.contentRoot;
    ride.dataDir = options.dataDir;
    ride.seed = seed;
    ride.csv = rideCsv;
    if (!rideScene.empty()) ride.scene = rideScene;
    try {
      return runRide(ride, std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << "kestrova-sim: " << e.what() << "\n";
      return 2;
    }
  }
  if (*script) {
    try {
      return runScenarioFile(scenario, options, std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << "kestrova-sim: " << e.what() << "\n";
      return 2;
    }
  }
  return 2;
}

}  // namespace sim
