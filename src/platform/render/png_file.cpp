/*
 * Checks an RGBA buffer against its size, writes it to a temporary file and renames that over the
 * target.
 */
#include "platform/render/png_file.h"

#include <stb/stb_image_write.h>

#include <stdexcept>
#include <string>

namespace platform {

void writePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba) {
  // Widening before the multiplication keeps the byte count out of int range limits. A 2 by 2
  // picture needs exactly 16 bytes.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    throw std::runtime_error("cannot write " + file.string() + ": the picture has no pixels");
  // Written beside the target and renamed, so a failed write never leaves half a picture.
  std::filesystem::path tmp = file;
  tmp += ".part";
  if (!stbi_write_png(tmp.c_str(), width, height, 4, rgba.data(), width * 4)) {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, so the caller still gets the write
    // error below.
    std::filesystem::remove(tmp, ec);
    throw std::runtime_error("cannot write " + file.string());
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw std::runtime_error("cannot write " + file.string() + ": " + ec.message());
  }
}

}  // namespace platform
