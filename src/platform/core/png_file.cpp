#include "platform/core/png_file.h"

#include <stb_image_write.h>

#include <system_error>

namespace platform {

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return false;
  // Written aside and moved into place, so a failed write leaves no broken picture behind.
  const std::filesystem::path part = path.string() + ".part";
  if (!stbi_write_png(part.c_str(), width, height, 3, rgb.data(), width * 3)) {
    std::error_code ec;
    std::filesystem::remove(part, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  return !ec;
}

}  // namespace platform
