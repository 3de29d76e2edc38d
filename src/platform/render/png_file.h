#pragma once
// Writes RGBA pictures as PNG files (screenshots, the balance maps). Rows from the top.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Throws std::runtime_error naming the file when it cannot be written or the size is wrong.
void writePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba);

}  // namespace platform
