#pragma once
// Built navigation surfaces kept between runs: one file per key in a cache folder. A file is
// written whole or not at all (a temporary file in the same folder, flushed to disk, then renamed
// over the old one), so readers and other processes see the old file or the new one. A file is
// trusted only when its header's magic, format version, key, payload size and payload checksum
// all match; anything else reads as absent with the reason, and the caller rebuilds and stores
// it again, which replaces it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class NavMeshDiskCache {
 public:
  // Bump when the stored bytes or the way surfaces are built change: older files are then
  // rebuilt and replaced rather than read.
  static constexpr uint32_t kFormatVersion = 1;

  // $XDG_CACHE_HOME/kestrova when XDG_CACHE_HOME is an absolute path, else
  // $HOME/.cache/kestrova when HOME is; nothing when neither is usable.
  static std::optional<std::filesystem::path> userFolder();

  explicit NavMeshDiskCache(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& folder() const { return folder_; }
  // Keys are 1 to 32 lowercase hex digits; the file is named after the key.
  static bool validKey(const std::string& key);
  std::filesystem::path fileFor(const std::string& key) const;

  struct Loaded {
    std::optional<std::vector<unsigned char>> payload;
    bool present = false;  // a file was there (so an empty payload means it was not trusted)
    std::string problem;   // why a present file is not trusted, e.g. "damaged (checksum)"
  };
  Loaded load(const std::string& key) const;
  // Writes the payload under the key, creating the folder if needed. Empty when stored, else
  // what went wrong (the old file, if any, is left as it was).
  std::string store(const std::string& key, std::span<const unsigned char> payload) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace platform
