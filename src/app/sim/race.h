#pragma once
// `kestrova-sim race`: one seeded race of a level from set-up, through the instruction panel
// and the intro, until the game stops behind an end panel, and on until every rider has finished
// or the time limit is reached (the end panel stays up); reported as one JSON object.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace sim {

enum class PlayerMode { Idle, Autopilot };

struct RaceOptions {
  int level = 1;
  uint64_t seed = 1;
  PlayerMode player = PlayerMode::Autopilot;
  float pace = 1.0f;
  double startDelay = 0;   // game seconds the player waits on the grid after the start
  double timeLimit = 300;  // game seconds after the hand-over
  std::filesystem::path contentRoot;
  std::filesystem::path dataDir;  // empty: a scratch folder removed afterwards
  std::filesystem::path trace;    // a CSV of every racer, ten rows a second, when set
  bool json = false;              // one JSON object instead of a table
  bool hard = false;              // the riders' "Hard" pace (stored setting) instead of "Normal"
  bool marks = false;             // the JSON also holds the lap line and where racers got into
                                  // trouble
};

// Where a rider got into trouble: thrown off, stalled (3 s without progress) or left the road
// (1 s off it), at its position on the ground plane.
struct TroubleMark {
  enum Kind { Crash, Stall, OffRoad } kind = Crash;
  float x = 0, z = 0;
};

struct RacerResult {
  std::string name;
  bool player = false;
  bool finished = false;
  double finishTime = 0;  // game seconds from the hand-over
  int position = 0;
  double longestStall = 0;
  double offRoadTime = 0;
  int crashes = 0;
};

struct StoreChange {
  std::string key;
  bool isInt = true;
  int intValue = 0;
  std::string stringValue;
};

struct RaceResult {
  int level = 0;
  uint64_t seed = 0;
  std::string outcome = "none";
  int playerPosition = 0;
  double raceTime = 0;
  std::vector<RacerResult> racers;
  int checkpoints = 0;
  int extraCash = 0;
  std::vector<std::string> eliminated;  // in the order they went out
  double fuelLeft = -1;                 // negative: the level has no fuel tank
  std::vector<StoreChange> storeChanges;
  std::vector<std::string> analytics;   // event names, in order
  std::vector<platform::Vec3> lapLine;  // the waypoints, with marks only
  std::vector<TroubleMark> marks;       // computer riders' trouble, with marks only
  // For throughput figures.
  double simulatedSeconds = 0;  // game time from the scene load to the end
  double cpuSeconds = 0;
  // The racing part alone: from the hand-over (grid and intro over) to the end.
  double racingSimulatedSeconds = 0;
  double racingCpuSeconds = 0;
  uint64_t racingSteps = 0;
  uint64_t racingRays = 0;  // the game's ray queries; this runner's own ground checks left out
  int bodies = 0;           // dynamic bodies in the race at the hand-over
  // The load: the process's CPU seconds and the monotonic clock at the end of the race's first
  // frame (the scene built and set up, one frame run).
  double loadProcessCpuSeconds = 0;
  double firstFrameMonotonic = 0;
  double navmeshBuildMs = -1;  // the riders' navigation surface; negative: none was built
};

// Throws std::runtime_error on bad content or options.
RaceResult runRace(const RaceOptions& options);
std::string raceJson(const RaceResult& result);
std::string raceTable(const RaceResult& result);

int raceCommand(const RaceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim
