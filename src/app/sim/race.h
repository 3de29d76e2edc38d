#pragma once
// `kestrova-sim race`: one seeded race of a level from set-up, through the instruction panel
// and the intro, until every racer has finished, the game stops behind an end panel, or the
// time limit; reported as one JSON object.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

enum class PlayerMode { Idle, Autopilot };

struct RaceOptions {
  int level = 1;
  uint64_t seed = 1;
  PlayerMode player = PlayerMode::Autopilot;
  float pace = 1.0f;
  double timeLimit = 300;  // game seconds after the hand-over
  std::filesystem::path contentRoot;
  std::filesystem::path dataDir;  // empty: a scratch folder removed afterwards
  std::filesystem::path trace;    // a CSV of every racer, ten rows a second, when set
  bool json = false;              // one JSON object instead of a table
};

struct RacerResult {
  std::string name;
  bool player = false;
  bool finished = false;
  double finishTime = 0;  // game seconds from the hand-over
  int position = 0;
  double longestStall = 0;
  double offRoadTime = 0;
};

struct RaceResult {
  int level = 0;
  uint64_t seed = 0;
  std::string outcome = "none";
  int playerPosition = 0;
  double raceTime = 0;
  std::vector<RacerResult> racers;
  // For throughput figures.
  double simulatedSeconds = 0;  // game time from the scene load to the end
  double cpuSeconds = 0;
};

// Throws std::runtime_error on bad content or options.
RaceResult runRace(const RaceOptions& options);
std::string raceJson(const RaceResult& result);
std::string raceTable(const RaceResult& result);

int raceCommand(const RaceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim
