#include <gtest/gtest.h>

#include "platform/ui/ui_font_atlas.h"
#include "platform/ui/ui_text_layout.h"

using namespace platform;

namespace {

// A fresh atlas per test so sizes baked elsewhere do not decide when it grows.
class Atlas : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(font.ready()); }
  FontAtlas font;
};

TEST_F(Atlas, BakesEachGlyphOnceAndRaisesTheVersionForNewOnes) {
  const FontAtlas::Glyph& a = font.glyph('A', 32, false);
  ASSERT_TRUE(a.picture);
  const uint64_t version = a.picture->version;
  EXPECT_EQ(&font.glyph('A', 32, false), &a);
  EXPECT_EQ(font.picture()->version, version);
  font.glyph('B', 32, false);
  EXPECT_GT(font.picture()->version, version);
  // Bold and another size are glyphs of their own; a space has nothing to draw.
  EXPECT_NE(&font.glyph('A', 32, true), &a);
  EXPECT_NE(&font.glyph('A', 33, false), &a);
  EXPECT_FALSE(font.glyph(' ', 32, false).picture);
  // Coverage sits in the red channel inside the glyph's box.
  const Picture& p = *a.picture;
  int covered = 0;
  for (int y = a.atlasY; y < a.atlasY + a.y1 - a.y0; ++y)
    for (int x = a.atlasX; x < a.atlasX + a.x1 - a.x0; ++x)
      covered += p.pixels[(static_cast<size_t>(y) * p.width + x) * 4] > 128;
  EXPECT_GT(covered, 20);
}

TEST_F(Atlas, GrowingMakesANewTallerPictureAndKeepsTheOldOne) {
  const FontAtlas::Glyph& first = font.glyph('K', 24, false);
  SharedPicture before = first.picture;
  for (int size = 40; size <= 120 && font.picture() == before; size += 4)
    for (char c = 'A'; c <= 'Z'; ++c) font.glyph(static_cast<uint32_t>(c), size, false);
  SharedPicture after = font.picture();
  ASSERT_NE(after, before);
  EXPECT_GT(after->height, before->height);
  EXPECT_GT(after->version, before->version);
  // Commands made before the growth still draw from the old picture, which no longer changes.
  const std::vector<uint8_t> old = before->pixels;
  for (char c = 'a'; c <= 'z'; ++c) font.glyph(static_cast<uint32_t>(c), 60, false);
  EXPECT_EQ(before->pixels, old);
  // Glyphs baked before now point at the new picture, at the same place with the same pixels.
  EXPECT_EQ(first.picture, after);
  for (int y = first.atlasY; y < first.atlasY + first.y1 - first.y0; ++y)
    for (int x = first.atlasX; x < first.atlasX + first.x1 - first.x0; ++x) {
      const size_t i = (static_cast<size_t>(y) * FontAtlas::kWidth + x) * 4;
      ASSERT_EQ(after->pixels[i], old[i]) << x << "," << y;
    }
}

TEST(TextBreaking, WrapsAtSpacesAndBreaksWordsWiderThanTheLine) {
  FontAtlas& font = FontAtlas::shared();
  ASSERT_TRUE(font.ready());
  const float m = font.advance('m', 20, false);
  struct Case {
    const char* text;
    float width;
    std::vector<std::u32string> lines;
  };
  const Case cases[] = {
      {"mm mm", 4.5f * m, {U"mm mm"}},
      {"mm mm", 3.5f * m, {U"mm", U"mm"}},
      {"mmmmmm", 2.5f * m, {U"mm", U"mm", U"mm"}},
      {"mm\nmm", 0, {U"mm", U"mm"}},
      {"", 100, {U""}},
      {"\xC3\xA9t\xC3\xA9", 0, {U"\u00e9t\u00e9"}},
      {"a\xFF"
       "b",
       0,
       {U"a\uFFFDb"}},  // a stray byte reads as the replacement character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextBlock b = breakText(font, c.text, 20, false, c.width);
    ASSERT_EQ(b.lines.size(), c.lines.size());
    for (size_t i = 0; i < b.lines.size(); ++i)
      EXPECT_EQ(b.codepoints.substr(b.lines[i].begin, b.lines[i].end - b.lines[i].begin),
                c.lines[i]);
    EXPECT_TRUE(c.width <= 0 || b.width <= c.width) << b.width;
  }
}

}  // namespace
