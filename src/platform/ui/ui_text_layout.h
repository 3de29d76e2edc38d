#pragma once
// Lays UTF-8 text out in lines inside a rect and turns it into glyph quads. Lines break at
// '\n' and, when wrapping, at the last space that fits (a word longer than the rect breaks
// where it must). Pen positions and baselines are whole pixels, so glyphs baked at whole sizes
// land on the pixel grid and stay crisp. Bad UTF-8 reads as U+FFFD.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/rect_transform.h"
#include "platform/ui/text_anchor.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_layout.h"

namespace platform {

class FontAtlas;

struct TextStyle {
  int pixelSize = 24;  // em size in screen pixels
  Color color = Color::white();
  TextAnchor anchor = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bold = false;
};

struct TextLine {
  size_t begin = 0, end = 0;  // code point range
  float width = 0;
};

struct TextBlock {
  std::u32string codepoints;
  std::vector<TextLine> lines;
  float width = 0;   // widest line
  float height = 0;  // from the first line's top to the last line's bottom
};

std::u32string decodeUtf8(std::string_view utf8);

// maxWidth <= 0 never wraps.
TextBlock breakText(FontAtlas& font, std::string_view utf8, int pixelSize, bool bold,
                    float maxWidth);

// The largest whole size from minSize to maxSize (screen pixels) at which the text fits the
// rect; minSize when none does.
int bestFitSize(FontAtlas& font, std::string_view utf8, Rect rect, int minSize, int maxSize,
                bool bold, bool wrap);

// Draws the text inside rect (layout pixels, then mapped by toScreen) and returns where the
// pen stands after the last character, at the baseline (layout pixels): where a caret goes.
Vec3 drawText(UiDrawList& list, FontAtlas& font, Rect rect, std::string_view utf8,
              const TextStyle& style, const UiTransform& toScreen = {});

}  // namespace platform
