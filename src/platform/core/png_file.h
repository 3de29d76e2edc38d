#pragma once
// Writes an 8-bit RGB picture as a PNG file. Returns false (nothing half-written is left under
// the name) when the file cannot be written or the picture's size does not match its pixels.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint8_t>& rgb);

}  // namespace platform
