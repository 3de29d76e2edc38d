/*
 * Creates the folder on construction; owned_ marks the temporary one, so the destructor leaves a
 * given folder alone.
 */
#include "app/sim/scratch_dir.h"

#include <random>
#include <string>

namespace sim {

ScratchDir::ScratchDir(std::filesystem::path given) {
  if (!given.empty()) {
    path_ = std::move(given);
    std::filesystem::create_directories(path_);
    return;
  }
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("kestrova-game-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
  owned_ = true;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal is ignored instead of throwing from the destructor.
  std::error_code ec;
  if (owned_) std::filesystem::remove_all(path_, ec);
}

}  // namespace sim
