/*
 * Turns UTF-8 into code points, code points into measured lines, and lines into textured quads.
 * breakText does the measuring for both drawText and bestFitSize, so a size chosen by the fit
 * breaks its lines the same way when drawn. Measuring and drawing advance the pen through the same
 * glyphAdvance, which keeps line widths and glyph positions in agreement.
 */
#include "platform/ui/ui_text_layout.h"

#include <cmath>

#include "platform/ui/ui_font_atlas.h"

namespace platform {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t';
}

float glyphAdvance(FontAtlas& font, const std::u32string& cps, size_t i, int size, bool bold) {
  float a = font.advance(cps[i], size, bold);
  // Kerning belongs to the left glyph of a pair, so the last code point of the text has none.
  if (i + 1 < cps.size()) a += font.kerning(cps[i], cps[i + 1], size, bold);
  return a;
}

float spanWidth(FontAtlas& font, const std::u32string& cps, size_t begin, size_t end, int size,
                bool bold) {
  float w = 0;
  for (size_t i = begin; i < end; ++i) w += glyphAdvance(font, cps, i, size, bold);
  return w;
}
}  // namespace

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Catches a bad lead byte or a sequence cut off by the end of the text, before s[i + k] could
    // read past it. Only one byte is skipped, so decoding picks up again at the next valid lead
    // byte.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. E2 82 AC
    // starts as 2, becomes 0x82 and ends as 0x20AC.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (n & 0x3F);
    }
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

TextBlock breakText(FontAtlas& font, std::string_view utf8, int size, bool bold, float maxWidth) {
  TextBlock block;
  block.codepoints = decodeUtf8(utf8);
  const std::u32string& cps = block.codepoints;
  auto finish = [&](size_t begin, size_t end) {
    // Spaces where a line was broken are not part of either line.
    size_t e = end;
    while (e > begin && isSpace(cps[e - 1])) --e;
    TextLine line{begin, e, spanWidth(font, cps, begin, e, size, bold)};
    block.width = std::max(block.width, line.width);
    block.lines.push_back(line);
  };
  size_t begin = 0;
  // The <= lets empty text give one empty line, and text ending in a newline give an empty last
  // line.
  while (begin <= cps.size()) {
    size_t end = cps.find(U'\n', begin);
    if (end == std::u32string::npos) end = cps.size();
    // One paragraph: break it into lines that fit.
    size_t lineStart = begin;
    float width = 0;
    size_t lastSpace = std::u32string::npos;
    for (size_t i = begin; i < end; ++i) {
      const float a = glyphAdvance(font, cps, i, size, bold);
      // A space never starts a new line, and i > lineStart leaves at least one glyph on each line,
      // even one wider than maxWidth. With glyphs 10 wide and a limit of 50, "ab cdef" overflows
      // at e: the cut falls after the space, and "cd" moves down.
      if (maxWidth > 0 && width + a > maxWidth && i > lineStart && !isSpace(cps[i])) {
        size_t cut = lastSpace != std::u32string::npos ? lastSpace + 1 : i;
        finish(lineStart, cut);
        lineStart = cut;
        while (lineStart < end && isSpace(cps[lineStart])) ++lineStart;
        lastSpace = std::u32string::npos;
        // The letters between the cut and i now belong to the new line, so their width is counted
        // again.
        width = spanWidth(font, cps, lineStart, i, size, bold);
      }
      if (isSpace(cps[i])) lastSpace = i;
      width += a;
    }
    finish(lineStart, end);
    begin = end + 1;
  }
  const FontAtlas::LineMetrics m = font.metrics(size, bold);
  // The gap stands between lines only, so the last one is taken off: three lines of height 37 with
  // a gap of 2 make 109.
  block.height = block.lines.size() * m.lineHeight() - m.lineGap;
  return block;
}

int bestFitSize(FontAtlas& font, std::string_view utf8, Rect rect, int minSize, int maxSize,
                bool bold, bool wrap) {
  minSize = std::max(minSize, 1);
  maxSize = std::max(maxSize, minSize);
  auto fits = [&](int size) {
    TextBlock b = breakText(font, utf8, size, bold, wrap ? rect.width : 0);
    return b.height <= rect.height + 0.5f && b.width <= rect.width + 0.5f;
  };
  // Fitting only gets easier as the size shrinks: search for the largest size that fits.
  int lo = minSize, hi = maxSize;
  if (!fits(lo)) return minSize;
  while (lo < hi) {
    // Rounds up so that the range shrinks each time. With lo = 10 and hi = 11, rounding down would
    // test 10 again and loop forever.
    int mid = (lo + hi + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

Vec3 drawText(UiDrawList& list, FontAtlas& font, Rect rect, std::string_view utf8,
              const TextStyle& style, const UiTransform& toScreen) {
  const int size = style.pixelSize;
  TextBlock block = breakText(font, utf8, size, style.bold, style.wrap ? rect.width : 0);
  const FontAtlas::LineMetrics m = font.metrics(size, style.bold);
  // The anchor's value is read as row * 3 + column, so 5 means the middle row, aligned right.
  const int column = static_cast<int>(style.anchor) % 3;
  const int row = static_cast<int>(style.anchor) / 3;
  float top = row == 0   ? rect.yMax()
              : row == 1 ? rect.y + (rect.height + block.height) / 2
                         : rect.y + block.height;
  Vec3 pen{rect.x, std::round(top - m.ascent), 0};
  if (!font.ready() || size <= 0) return pen;
  for (size_t l = 0; l < block.lines.size(); ++l) {
    const TextLine& line = block.lines[l];
    // Each baseline is rounded from the unrounded top, so rounding errors do not add up from line
    // to line.
    const float baseline = std::round(top - m.ascent - l * m.lineHeight());
    float x = column == 0   ? rect.x
              : column == 1 ? rect.x + (rect.width - line.width) / 2
                            : rect.xMax() - line.width;
    x = std::round(x);
    for (size_t i = line.begin; i < line.end; ++i) {
      const char32_t cp = block.codepoints[i];
      const FontAtlas::Glyph& g = font.glyph(cp, size, style.bold);
      if (g.picture) {
        const Picture& atlas = *g.picture;
        // Only the quad snaps to a whole pixel; x keeps its fraction, so the spacing does not
        // drift along the line.
        const float px = std::round(x);
        const float x0 = px + g.x0, x1 = px + g.x1;
        // Glyph boxes have y down and the screen has y up, so the box's bottom, y1, gives the
        // lower edge.
        const float y0 = baseline - g.y1, y1 = baseline - g.y0;
        // Divides by the size of the glyph's own picture, which may be an older and shorter atlas
        // than the current one.
        const float u0 = static_cast<float>(g.atlasX) / atlas.width;
        const float u1 = static_cast<float>(g.atlasX + g.x1 - g.x0) / atlas.width;
        const float v0 = static_cast<float>(g.atlasY) / atlas.height;
        const float v1 = static_cast<float>(g.atlasY + g.y1 - g.y0) / atlas.height;
        UiVertex q[4] = {{x0, y0, u0, v1, style.color},
                         {x1, y0, u1, v1, style.color},
                         {x1, y1, u1, v0, style.color},
                         {x0, y1, u0, v0, style.color}};
        if (!toScreen.identity())
          for (UiVertex& v : q) {
            Vec3 s = toScreen.apply({v.x, v.y, 0});
            v.x = s.x;
            v.y = s.y;
          }
        list.addPolygon(q, 4, g.picture, /*alphaOnly=*/true);
      }
      x += glyphAdvance(font, block.codepoints, i, size, style.bold);
    }
    pen = {x, baseline, 0};
  }
  return pen;
}

}  // namespace platform
