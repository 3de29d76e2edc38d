#pragma once
// `kestrova-sim bench`: the race's figures, each race in a process of its own started from this
// program: the load (process start to the race's first frame, wall and CPU), the racing part's
// throughput (from the hand-over, so no grid and intro), peak memory and the navigation surface's
// build; and beside level 1's race the bare physics floor with that race's body count, rays per
// step and racing time. Medians of `runs` races per level.

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace sim {

struct BenchOptions {
  int runs = 5;
  bool json = false;
  std::vector<int> levels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::filesystem::path contentRoot;
};

int benchCommand(const BenchOptions& options, std::ostream& out, std::ostream& err);

// The child's side: races `level` with the autopilot and prints its figures as one JSON line.
int benchRaceCommand(int level, uint64_t seed, const std::filesystem::path& contentRoot,
                     std::ostream& out, std::ostream& err);

}  // namespace sim
