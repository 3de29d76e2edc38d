/*
 * Declares the subcommands and their options, parses the arguments and passes control to the one
 * command chosen, whose return value becomes the status. The options write into locals of main:
 * some go straight into a command's option struct, while the seed, folders and quiet flag are
 * shared between subcommands. After the parse the shared values are settled into RunOptions, and
 * each command's block copies what it needs before the call. The log level is set before a command
 * starts, so it holds for the whole run.
 */
#include "app/sim/sim_app.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "app/sim/balance.h"
#include "app/sim/bench.h"
#include "app/sim/race.h"
#include "app/sim/record_audio.h"
#include "app/sim/ride.h"
#include "app/sim/scenario.h"
#include "app/sim/soak.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace sim {

namespace {
// Used when --content is not given: the environment variable comes first, then the path built into
// the program. A variable that is set but empty counts as not set.
std::filesystem::path defaultContentRoot() {
  if (const char* env = std::getenv("KESTROVA_CONTENT"); env && *env) return env;
  return KESTROVA_CONTENT_DIR;
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"kestrova-sim: runs Kestrova headless for automation, tests and benchmarks"};
  // Exactly one subcommand must be given, so at most one of the blocks after the parse runs.
  app.require_subcommand(1);
  // CLI11 keeps references to these and fills them during app.parse, so they have to outlive the
  // parse. The values set here are the defaults when an option is absent.
  std::string dataDir, contentDir;
  uint64_t seed = 1;
  bool quiet = false;

  // Several subcommands can bind the same variables because only one of them is parsed per run.
  // The bench, balance and soak commands do not use this: they take no --seed, --data-dir or
  // --quiet.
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
  // Kept as text and copied into `ride` after the parse, where an absent --scene can leave the
  // struct's own default in place.
  std::string rideCsv, rideScene;
  CLI::App* rideCmd =
      app.add_subcommand("ride", "ride one bike on the test track from an input script");
  rideCmd->add_option("script", ride.script, "the input script (docs/ride.md)")->required();
  rideCmd->add_option("--csv", rideCsv, "write one row per frame to this file");
  rideCmd->add_option("--scene", rideScene, "scene file to ride in (default scenes/ride.json)");
  common(rideCmd);

  RaceOptions race;
  // Checked as text here and turned into a PlayerMode after the parse.
  std::string player = "autopilot";
  CLI::App* raceCmd = app.add_subcommand("race", "run one race of a level and report it");
  // The range is checked while parsing, so level 11 ends as a usage error with status 2 and no
  // race is started.
  raceCmd->add_option("--level", race.level, "level 1 to 10")->required()->check(CLI::Range(1, 10));
  raceCmd->add_option("--player", player, "who rides the player's bike")
      ->check(CLI::IsMember({"autopilot", "idle"}));
  raceCmd->add_option("--pace", race.pace, "the autopilot's pace, 0 (still) to 1 (flat out)")
      ->check(CLI::Range(0.0, 1.0));
  raceCmd
      ->add_option("--time-limit", race.timeLimit,
                   "game seconds after the start before the race is called off")
      ->check(CLI::Range(1.0, 3600.0));
  raceCmd
      ->add_option("--start-delay", race.startDelay,
                   "game seconds the autopilot waits on the grid before it rides")
      ->check(CLI::Range(0.0, 3600.0));
  raceCmd->add_option("--trace", race.trace, "write every racer's state ten times a second (CSV)");
  raceCmd->add_flag("--json", race.json, "print the result as one JSON object");
  std::string difficulty = "normal";
  raceCmd->add_option("--difficulty", difficulty, "the riders' pace: normal or hard")
      ->check(CLI::IsMember({"normal", "hard"}));
  raceCmd->add_flag("--marks", race.marks,
                    "with --json, add the lap line and where riders got into trouble");
  common(raceCmd);

  BenchOptions bench;
  CLI::App* benchCmd = app.add_subcommand(
      "bench",
      "each level's load, memory and racing throughput, and level 1's beside the physics floor");
  benchCmd->add_option("--runs", bench.runs, "races per level to take the median of")
      ->check(CLI::Range(1, 100));
  // The comma delimiter lets `--levels 1,3,5` give three levels, and the range check applies to
  // each of them.
  benchCmd
      ->add_option("--levels", bench.levels,
                   "the levels (default 1 to 10; the first one's "
                   "race is set beside the physics floor)")
      ->check(CLI::Range(1, 10))
      ->delimiter(',');
  benchCmd->add_flag("--json", bench.json, "print one JSON object");
  benchCmd->add_option("--content", contentDir, "content folder");
  // One race of the bench, in a process of its own; started by the bench, not listed.
  int benchLevel = 1;
  // An empty group name is how CLI11 leaves a subcommand out of the help text; it can still be
  // called by name.
  CLI::App* benchRaceCmd = app.add_subcommand("bench-race", "")->group("");
  benchRaceCmd->add_option("--level", benchLevel)->required()->check(CLI::Range(1, 10));
  benchRaceCmd->add_option("--seed", seed);
  benchRaceCmd->add_option("--content", contentDir);

  BalanceOptions balance;
  CLI::App* balanceCmd = app.add_subcommand(
      "balance", "race every level many times, idle and on autopilot, and tabulate the figures");
  balanceCmd->add_option("--races", balance.races, "races per level and player mode")
      ->check(CLI::Range(1, 1000));
  balanceCmd
      ->add_option("--hard-races", balance.hardRaces, "races per level and pace with Hard riders")
      ->check(CLI::Range(0, 1000));
  balanceCmd->add_option("--jobs", balance.jobs, "races at once (default: one per processor)")
      ->check(CLI::Range(0, 256));
  balanceCmd->add_option("--out", balance.out, "write the Markdown table here");
  balanceCmd->add_option("--content", contentDir, "content folder");

  RecordAudioOptions record;
  CLI::App* recordCmd = app.add_subcommand(
      "record-audio", "race a level on autopilot and write its mixed sound to a WAV file");
  recordCmd->add_option("--out", record.out, "the WAV file")->required();
  recordCmd->add_option("--level", record.level, "level 1 to 10")->check(CLI::Range(1, 10));
  recordCmd->add_option("--seconds", record.seconds, "seconds of the race to record")
      ->check(CLI::Range(0.1, 600.0));
  common(recordCmd);

  SoakOptions soak;
  CLI::App* soakCmd = app.add_subcommand(
      "soak", "many races, each in its own process, then many in one: crashes, NaNs, memory");
  soakCmd->add_option("--races", soak.races, "races in their own processes")
      ->check(CLI::Range(0, 100000));
  soakCmd->add_option("--jobs", soak.jobs, "races at once (default: one per processor)")
      ->check(CLI::Range(0, 256));
  soakCmd
      ->add_option("--drift-races", soak.driftRaces, "races run one after another in one process")
      ->check(CLI::Range(0, 100000));
  soakCmd->add_option("--content", contentDir, "content folder");

  // CLI11 also reports --help as a ParseError. app.exit prints the help or the message and returns
  // 0 for help; its various error codes are all folded into 2, the status for bad input.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  // Done before the command blocks, so race and record-audio only need to set this level
  // themselves when --quiet was not given.
  if (quiet) platform::log::setPrintLevel(platform::LogLevel::Warning);

  RunOptions options;
  options.seed = seed;
  options.contentRoot =
      contentDir.empty() ? defaultContentRoot() : std::filesystem::path(contentDir);
  // Of the commands below, only ride and script use this resolved folder, so without --data-dir
  // they are given the user's own. Race and record-audio pass on the raw dataDir, which may be
  // empty.
  options.dataDir =
      dataDir.empty() ? platform::SettingsStore::defaultDataDir() : std::filesystem::path(dataDir);

  if (*rideCmd) {
    ride.contentRoot = options.contentRoot;
    ride.dataDir = options.dataDir;
    ride.seed = seed;
    ride.csv = rideCsv;
    // Assigned only when given, so that an empty string does not replace the struct's default
    // scene.
    if (!rideScene.empty()) ride.scene = rideScene;
    // An exception that runRide lets out becomes one line on the error stream and status 2.
    try {
      return runRide(ride, std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << "kestrova-sim: " << e.what() << "\n";
      return 2;
    }
  }
  if (*balanceCmd) {
    balance.contentRoot = contentDir;
    return balanceCommand(balance, std::cout, std::cerr);
  }
  if (*soakCmd) {
    soak.contentRoot = options.contentRoot;
    return soakCommand(soak, std::cout, std::cerr);
  }
  if (*benchCmd) {
    bench.contentRoot = options.contentRoot;
    // This subcommand has no --quiet, so the level is fixed here.
    platform::log::setPrintLevel(platform::LogLevel::Warning);
    return benchCommand(bench, std::cout, std::cerr);
  }
  if (*benchRaceCmd) {
    // Stricter than the bench itself: the log's warnings are not printed either.
    platform::log::setPrintLevel(platform::LogLevel::Error);
    return benchRaceCommand(benchLevel, seed, options.contentRoot, std::cout, std::cerr);
  }
  if (*raceCmd) {
    race.seed = seed;
    race.contentRoot = options.contentRoot;
    race.dataDir = dataDir;  // none given: a scratch folder, so runs repeat exactly
    // IsMember let only two words through, so whatever is not "idle" is "autopilot". The same
    // holds for the difficulty below.
    race.player = player == "idle" ? PlayerMode::Idle : PlayerMode::Autopilot;
    race.hard = difficulty == "hard";
    // Races print only their result; the game's log goes to warnings and errors.
    if (!quiet) platform::log::setPrintLevel(platform::LogLevel::Warning);
    return raceCommand(race, std::cout, std::cerr);
  }
  if (*recordCmd) {
    record.seed = seed;
    record.contentRoot = options.contentRoot;
    record.dataDir = dataDir;  // none given: a scratch folder
    if (!quiet) platform::log::setPrintLevel(platform::LogLevel::Warning);
    return recordAudioCommand(record, std::cout, std::cerr);
  }
  // Gets the options whole, with the seed and both resolved folders.
  if (*script) {
    try {
      return runScenarioFile(scenario, options, std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << "kestrova-sim: " << e.what() << "\n";
      return 2;
    }
  }
  // require_subcommand rules this out unless a subcommand is added above without a block of its
  // own; then it ends with status 2.
  return 2;
}

}  // namespace sim
