#pragma once
// `kestrova-sim soak`: many races of every level with varied seeds and both player modes, each
// in a child process of its own (so a crash is counted, not fatal), then many races one after
// another in this process. Reports crashes, errors, NaNs in the results, the peak RSS of each
// race's process and the RSS drift of the one process that ran many. Exit status 0 when there
// was no crash, error or NaN and the drift is within kMaxDrift; 1 otherwise; 2 on bad options.

#include <filesystem>
#include <iosfwd>

namespace sim {

struct SoakOptions {
  int races = 2000;      // in child processes, spread over levels, modes and seeds
  int jobs = 0;          // child races at once; 0: one per processor
  int driftRaces = 200;  // races run in this process, one after another
  std::filesystem::path contentRoot;
};

constexpr double kMaxDrift = 0.05;

int soakCommand(const SoakOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim
