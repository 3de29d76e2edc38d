#pragma once
// The UI's font: DejaVu Sans (regular and bold) read with stb_truetype, glyphs baked on demand
// at whole pixel sizes into one atlas picture whose red channel is coverage (drawn with an
// alphaOnly command). Glyphs are packed in shelves; when the atlas fills it grows to a new,
// taller picture with a higher version, so commands made before keep drawing from the old one.
// Sizes are em sizes in screen pixels. Without a font file, ready() is false, one line is
// logged and nothing is drawn. One atlas serves the whole run (main thread only).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/texture_library.h"

namespace platform {

class FontAtlas {
 public:
  static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr int kWidth = 1024;
  static constexpr int kMaxHeight = 2048;

  struct LineMetrics {
    float ascent = 0;   // above the baseline
    float descent = 0;  // below it, negative
    float lineGap = 0;
    float lineHeight() const { return ascent - descent + lineGap; }
  };
  // A baked glyph: its box from the pen at the baseline in pixels (y down, as stb gives it) and
  // its place in the atlas picture.
  struct Glyph {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int atlasX = 0, atlasY = 0;
    SharedPicture picture;  // null when there is nothing to draw (spaces, a full atlas)
  };

  static FontAtlas& shared();

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Starts again with other font files (tests, a missing font); nothing is read until needed.
  void useFonts(std::filesystem::path regular, std::filesystem::path bold);
  // Whether a font could be read (the first call reads the files).
  bool ready();

  LineMetrics metrics(int pixelSize, bool bold);
  float advance(uint32_t codepoint, int pixelSize, bool bold);
  float kerning(uint32_t left, uint32_t right, int pixelSize, bool bold);
  const Glyph& glyph(uint32_t codepoint, int pixelSize, bool bold);
  // The current atlas picture (null before the first glyph).
  SharedPicture picture() const { return picture_; }

  struct Face;  // one font file, read

 private:
  Face* face(bool bold);
  bool pack(int w, int h, int& x, int& y);

  std::filesystem::path paths_[2];
  std::unique_ptr<Face> faces_[2];
  bool loaded_ = false;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  SharedPicture picture_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool fullLogged_ = false;
};

}  // namespace platform
