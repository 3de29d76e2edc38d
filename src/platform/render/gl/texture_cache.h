#pragma once
// GPU copies of pictures, keyed by the Picture they came from and its version: a picture is
// uploaded when first drawn and again when its version changes. A copy is freed once its
// picture is gone or nothing drew it for kKeepFrames frames. Pictures that name nothing draw
// with a white texture, so plain colour needs no other program.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/texture_library.h"

namespace platform::gl {

class TextureCache {
 public:
  static constexpr uint64_t kKeepFrames = 300;

  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The picture's texture, uploaded now if needed; the white texture for null or bad pictures.
  GLuint get(const SharedPicture& picture, uint64_t frame);
  GLuint white() const { return white_; }
  void collect(uint64_t frame);
  int takeUploads() {
    int n = uploads_;
    uploads_ = 0;
    return n;
  }

 private:
  struct Entry {
    std::weak_ptr<Picture> source;
    uint64_t version = 0;
    GLuint texture = 0;
    uint64_t lastUsed = 0;
  };
  void upload(const Picture& picture, GLuint texture);

  std::unordered_map<const Picture*, Entry> entries_;
  GLuint white_ = 0;
  int uploads_ = 0;
};

}  // namespace platform::gl
