#pragma once
// A data folder for runs that must not touch the player's progress (races, recordings, screenshots,
// benchmarks): the given one, or a fresh temporary one removed afterwards.

#include <filesystem>

namespace sim {

class ScratchDir {
 public:
  explicit ScratchDir(std::filesystem::path given);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool owned_ = false;
};

}  // namespace sim
