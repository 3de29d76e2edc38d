#pragma once
// `kestrova-sim balance`: many seeded races of every level, with the player idle and with the
// autopilot, summed up as a Markdown table (docs/balance.md is this command's output).

#include <filesystem>
#include <iosfwd>

namespace sim {

struct BalanceOptions {
  int races = 20;             // per level and player mode
  int hardRaces = 3;          // per level and pace, with the "Hard" riders
  int jobs = 0;               // races run at once; 0: one per processor
  std::filesystem::path out;  // empty: standard output
  std::filesystem::path contentRoot;
};

int balanceCommand(const BalanceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim
