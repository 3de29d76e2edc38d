#pragma once
// `kestrova-sim bench`: how fast a full race of level 1 simulates, with the bare physics floor
// for the same bodies and rays measured in the same run, memory, and each level's navigation
// surface build time.

#include <filesystem>
#include <iosfwd>

namespace sim {

struct BenchOptions {
  int runs = 5;
  bool json = false;
  std::filesystem::path contentRoot;
};

int benchCommand(const BenchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim
