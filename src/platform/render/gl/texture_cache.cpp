/*
 * Maps a picture's address to a GL texture and refreshes it on lookup: get() uploads when the
 * entry is new, belongs to another picture or holds another version, and stamps the frame.
 * collect() later reads those stamps to decide what to free, so both must be given the same frame
 * counter.
 */
#include "platform/render/gl/texture_cache.h"

namespace platform::gl {

namespace {
// Compares owners, not addresses, which works even when the weak pointer has expired.
bool sameOwner(const std::weak_ptr<Picture>& a, const SharedPicture& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}
bool valid(const Picture& p) {
  return p.width > 0 && p.height > 0 &&
         p.pixels.size() >= static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4;
}
}  // namespace

TextureCache::TextureCache() {
  const uint8_t px[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::get(const SharedPicture& picture, uint64_t frame) {
  if (!picture || !valid(*picture)) return white_;
  auto [it, inserted] = entries_.try_emplace(picture.get());
  Entry& e = it->second;
  if (inserted) glGenTextures(1, &e.texture);
  // A new picture can be allocated at a dead one's address with the same version; the owner test
  // catches that and refills the existing texture.
  if (inserted || !sameOwner(e.source, picture) || e.version != picture->version) {
    e.source = picture;
    e.version = picture->version;
    upload(*picture, e.texture);
  }
  e.lastUsed = frame;
  return e.texture;
}

void TextureCache::upload(const Picture& p, GLuint texture) {
  ++uploads_;
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows are tightly packed: a width that is not a multiple of 4 pixels must not be padded.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row 0 (the top) lands at t = 0: uv v = 0 is the picture's top row.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               p.pixels.data());
  // The default minifying filter reads the smaller levels, so they are rebuilt after each upload.
  glGenerateMipmap(GL_TEXTURE_2D);
}

void TextureCache::collect(uint64_t frame) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    // Last used in frame 100, a texture survives frame 400 and goes in 401. The subtraction is
    // unsigned, so frame must not be below lastUsed.
    if (e.source.expired() || frame - e.lastUsed > kKeepFrames) {
      glDeleteTextures(1, &e.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::gl
