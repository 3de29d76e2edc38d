/*
 * Rasterises glyphs on demand with stb_truetype and packs them into one growing picture, and
 * answers the size questions that text layout asks. glyph() looks in glyphs_ first and on a miss
 * loads the faces if needed, measures the bitmap, finds room through pack and writes the coverage
 * there. The faces are read once, at first use; useFonts drops them together with the glyphs and
 * the picture, so that everything is built again from the new files.
 */
#include "platform/ui/ui_font_atlas.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace platform {

// info points into data, so the bytes have to stay unchanged for as long as the face is used.
struct FontAtlas::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  float scale(int pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, pixelSize); }
};

namespace {
constexpr int kStartHeight = 256;
constexpr int kPadding = 1;

std::unique_ptr<FontAtlas::Face> readFace(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto face = std::make_unique<FontAtlas::Face>();
  face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) return nullptr;
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  return face;
}

uint64_t glyphKey(uint32_t codepoint, int pixelSize, bool bold) {
  // Bit 63 holds bold, bits 32 to 62 the size and the low 32 the code point, so the same letter in
  // another size or weight is an entry of its own.
  return (static_cast<uint64_t>(bold) << 63) |
         (static_cast<uint64_t>(pixelSize & 0x7fffffff) << 32) | codepoint;
}
}  // namespace

FontAtlas& FontAtlas::shared() {
  static FontAtlas atlas;
  return atlas;
}

FontAtlas::FontAtlas() : paths_{kRegularFont, kBoldFont} {}
FontAtlas::~FontAtlas() = default;

void FontAtlas::useFonts(std::filesystem::path regular, std::filesystem::path bold) {
  paths_[0] = std::move(regular);
  paths_[1] = std::move(bold);
  faces_[0].reset();
  faces_[1].reset();
  loaded_ = false;
  glyphs_.clear();
  picture_.reset();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  fullLogged_ = false;
}

bool FontAtlas::ready() {
  if (!loaded_) {
    // Set before reading, so files that fail are not opened again on every call; useFonts clears
    // it for another try.
    loaded_ = true;
    faces_[0] = readFace(paths_[0]);
    faces_[1] = readFace(paths_[1]);
    if (!faces_[0] && !faces_[1])
      log::warn("UI font {} cannot be read: texts are not drawn", paths_[0].string());
  }
  return faces_[0] || faces_[1];
}

// A missing bold face falls back to the regular one and the other way round.
FontAtlas::Face* FontAtlas::face(bool bold) {
  if (!ready()) return nullptr;
  Face* f = faces_[bold ? 1 : 0].get();
  return f ? f : faces_[bold ? 0 : 1].get();
}

FontAtlas::LineMetrics FontAtlas::metrics(int pixelSize, bool bold) {
  Face* f = face(bold);
  // Without a font, layout still gets plausible numbers: at 50 pixels, 38 above the baseline and
  // 12 below. Descent is negative, as stb_truetype reports it.
  if (!f) return {pixelSize * 0.76f, -pixelSize * 0.24f, 0};
  const float s = f->scale(pixelSize);
  // Ascent goes up and descent down to whole pixels, so rounding does not shave the line's height.
  return {std::ceil(f->ascent * s), std::floor(f->descent * s), std::round(f->lineGap * s)};
}

float FontAtlas::advance(uint32_t codepoint, int pixelSize, bool bold) {
  Face* f = face(bold);
  if (!f) return pixelSize * 0.6f;
  int adv = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&f->info, static_cast<int>(codepoint), &adv, &lsb);
  return adv * f->scale(pixelSize);
}

float FontAtlas::kerning(uint32_t left, uint32_t right, int pixelSize, bool bold) {
  Face* f = face(bold);
  if (!f) return 0;
  return stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(left), static_cast<int>(right)) *
         f->scale(pixelSize);
}

bool FontAtlas::pack(int w, int h, int& x, int& y) {
  if (w > kWidth || h > kMaxHeight) return false;
  // Glyphs stand side by side on a shelf as high as its tallest one. When the width runs out, a
  // new shelf starts below, one pixel apart so that filtering does not pick up a neighbour's edge.
  if (shelfX_ + w > kWidth) {
    shelfY_ += shelfHeight_ + kPadding;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  int height = picture_ ? picture_->height : 0;
  if (shelfY_ + h > height) {
    // Height doubles until the glyph fits: from 256, a need for 600 rows goes through 512 to 1024.
    int grown = std::max(height, kStartHeight);
    while (shelfY_ + h > grown) grown *= 2;
    if (grown > kMaxHeight) return false;
    // A new picture: commands already made keep the old one, whose places stay true.
    Picture next;
    next.width = kWidth;
    next.height = grown;
    next.pixels.assign(static_cast<size_t>(kWidth) * grown * 4, 0);
    if (picture_) {
      // The width never changes, so the old texels form the top rows of the new picture and the
      // stored glyph places still hold.
      std::copy(picture_->pixels.begin(), picture_->pixels.end(), next.pixels.begin());
      next.version = picture_->version + 1;
    }
    picture_ = std::make_shared<Picture>(std::move(next));
    // Glyphs without a picture have nothing to draw and stay that way; the others move to the new
    // picture, so text drawn from now on shares one.
    for (auto& [key, g] : glyphs_)
      if (g.picture) g.picture = picture_;
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kPadding;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

const FontAtlas::Glyph& FontAtlas::glyph(uint32_t codepoint, int pixelSize, bool bold) {
  const uint64_t key = glyphKey(codepoint, pixelSize, bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  // Stored before it is known to work, so a blank character, a missing font or a full atlas is
  // remembered as a glyph without a picture and not tried again until useFonts.
  Glyph& g = glyphs_[key];
  Face* f = face(bold);
  if (!f || pixelSize <= 0) return g;
  const float s = f->scale(pixelSize);
  const int cp = static_cast<int>(codepoint);
  stbtt_GetCodepointBitmapBox(&f->info, cp, s, s, &g.x0, &g.y0, &g.x1, &g.y1);
  const int w = g.x1 - g.x0, h = g.y1 - g.y0;
  if (w <= 0 || h <= 0) return g;
  if (!pack(w, h, g.atlasX, g.atlasY)) {
    if (!fullLogged_) log::warn("UI font atlas is full: some text is not drawn");
    fullLogged_ = true;
    return g;
  }
  std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
  stbtt_MakeCodepointBitmap(&f->info, coverage.data(), w, h, w, s, s, cp);
  Picture& p = *picture_;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const unsigned char c = coverage[static_cast<size_t>(row) * w + col];
      uint8_t* px = &p.pixels[(static_cast<size_t>(g.atlasY + row) * p.width + g.atlasX + col) * 4];
      // Coverage goes into all four channels, so both the red channel that alphaOnly commands read
      // and the alpha channel hold it.
      px[0] = px[1] = px[2] = px[3] = c;
    }
  // The picture is changed in place, so the version is what tells holders of a copy or a cached
  // result that it is out of date.
  ++p.version;
  g.picture = picture_;
  return g;
}

}  // namespace platform
