/*
 * Checks the grid that records which cells of a picture can show anything, and the image drawing
 * that uses it to leave out clear areas. Pictures start fully clear and get a few faint texels;
 * the grid is then compared with a simple model of filtered sampling, so no cell that could show
 * something may be left out. The drawing tests go on to look at the triangles in the draw list,
 * checking their outline, their total area and whether given points are covered.
 */
#include "platform/ui/picture_coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ui_fixture.h"

using namespace platform;

namespace {

Picture blank(int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  // Four bytes a texel, all zero, so alpha is zero everywhere. The cast comes first so that the
  // product is worked out in size_t rather than int.
  p.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
  return p;
}

void show(Picture& p, int x, int y) {
  uint8_t* t = &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
  t[0] = t[1] = t[2] = 255;
  // A low alpha on purpose: a texel counts as visible as soon as its alpha is above zero, not only
  // when it is opaque.
  t[3] = 40;
}

// The alpha a linearly filtered, edge-clamped sample at (u, v) reads, v from the top row.
float sampledAlpha(const Picture& p, float u, float v) {
  // Texel centres lie half a texel in, so subtracting 0.5 makes whole numbers fall on centres. In
  // a 64 wide picture u = 8 / 64 gives x = 7.5, an even mix of texels 7 and 8.
  const float x = u * p.width - 0.5f, y = v * p.height - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto at = [&](int tx, int ty) {
    tx = std::clamp(tx, 0, p.width - 1);
    ty = std::clamp(ty, 0, p.height - 1);
    return p.pixels[(static_cast<size_t>(ty) * p.width + tx) * 4 + 3] / 255.0f;
  };
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
         (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

TEST(PictureCoverage, ATexelMarksItsCellAndTheNeighboursThatCanSampleIt) {
  // 64 texels in 16 cells: four texels a cell.
  struct Case {
    int x, y;
    std::vector<std::pair<int, int>> used;  // column, row
  };
  // Texel 8 is the first of cell 2, yet a sample on the right edge of cell 1 mixes texels 7 and 8,
  // so cell 1 must be marked as well. Texel 10 lies one further in from either edge and marks cell
  // 2 alone. At a corner there is no cell beyond to mark.
  const Case cases[] = {
      {10, 10, {{2, 2}}},                        // inside its cell
      {8, 8, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},  // on a cell's first texel: the cell before too
      {11, 5, {{2, 1}, {3, 1}}},                 // on a cell's last texel: the cell after too
      {0, 63, {{0, 15}}},                        // a corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Picture p = blank(64, 64);
    show(p, c.x, c.y);
    const PictureCoverage g = PictureCoverage::of(p, 16);
    ASSERT_EQ(g.columns, 16);
    ASSERT_EQ(g.rows, 16);
    int count = 0;
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col) count += g.usedAt(col, row);
    // The right count together with every listed cell being used means that no other cell is
    // marked.
    EXPECT_EQ(count, static_cast<int>(c.used.size()));
    for (auto [col, row] : c.used) EXPECT_TRUE(g.usedAt(col, row)) << col << ", " << row;
  }
}

TEST(PictureCoverage, SizesAndPicturesWithNothingToCover) {
  EXPECT_EQ(PictureCoverage::of(Picture{}, 16).columns, 0);
  Picture short_ = blank(64, 64);
  short_.pixels.resize(100);  // fewer pixels than its size says: nothing is read
  EXPECT_EQ(PictureCoverage::of(short_, 16).columns, 0);
  const PictureCoverage narrow = PictureCoverage::of(blank(5, 300), 16);
  // There are never more cells than texels: a width of 5 gives 5 columns although 16 were asked
  // for.
  EXPECT_EQ(narrow.columns, 5);
  EXPECT_EQ(narrow.rows, 16);
  for (uint8_t u : narrow.used) EXPECT_EQ(u, 0);
}

// Whatever the size, a cell left out never samples a visible texel anywhere inside it.
TEST(PictureCoverage, UnusedCellsSampleNothingVisible) {
  // A fixed seed, and plain remainders below instead of a library distribution, give the same
  // texels on every run and platform.
  std::mt19937 rng(7);
  for (auto [w, h] : {std::pair{192, 192}, {128, 72}, {50, 37}, {7, 300}, {17, 17}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    Picture p = blank(w, h);
    for (int i = 0; i < 12; ++i) show(p, static_cast<int>(rng() % w), static_cast<int>(rng() % h));
    const PictureCoverage g = PictureCoverage::of(p, 16);
    int unused = 0;
    for (int row = 0; row < g.rows; ++row)
      for (int col = 0; col < g.columns; ++col) {
        if (g.usedAt(col, row)) continue;
        ++unused;
        // Both ends are included, so the 81 samples reach the cell's own edges, where filtering
        // can pull in a texel from the next cell.
        for (int sy = 0; sy <= 8; ++sy)
          for (int sx = 0; sx <= 8; ++sx) {
            const float u = (col + sx / 8.0f) / g.columns, v = (row + sy / 8.0f) / g.rows;
            ASSERT_EQ(sampledAlpha(p, u, v), 0.0f)
                << col << ", " << row << " at " << u << ", " << v;
          }
      }
    // Without this the test would pass with nothing checked if the grid marked every cell as used.
    EXPECT_GT(unused, 0);
  }
}

TEST(PictureCoverage, TheCachedGridFollowsThePicturesVersion) {
  auto picture = std::make_shared<Picture>(blank(32, 32));
  EXPECT_FALSE(PictureCoverage::cached(picture).usedAt(0, 0));
  show(*picture, 0, 0);
  EXPECT_FALSE(PictureCoverage::cached(picture).usedAt(0, 0));  // same version: remembered
  // The grid is remembered per version, so code that changes pixels in place has to raise the
  // version or the old grid stays in use.
  ++picture->version;
  EXPECT_TRUE(PictureCoverage::cached(picture).usedAt(0, 0));
  EXPECT_EQ(PictureCoverage::cached(nullptr).columns, 0);
}

class CoveredImages : public testing_support::UiFixture {
 protected:
  // A picture that shows only a band along its edges, like a vignette.
  SharedPicture frame(const char* name, int w, int h, int band) {
    Picture p = blank(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x < band || y < band || x >= w - band || y >= h - band) show(p, x, y);
    return TextureLibrary::of(engine).add(name, std::move(p));
  }
  // Tells whether a triangle drawn with this picture covers the point. The three cross products
  // must share a sign; either sign will do, so winding does not matter, and a point exactly on an
  // edge counts as covered.
  bool drawnAt(const SharedPicture& picture, float x, float y) const {
    for (const auto& c : list.commands) {
      if (c.picture != picture) continue;
      for (uint32_t i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount; i += 3) {
        const auto& a = list.vertices[list.indices[i]];
        const auto& b = list.vertices[list.indices[i + 1]];
        const auto& d = list.vertices[list.indices[i + 2]];
        auto side = [&](const UiVertex& p, const UiVertex& q) {
          return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const float s0 = side(a, b), s1 = side(b, d), s2 = side(d, a);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
      }
    }
    return false;
  }
};

TEST_F(CoveredImages, ALargePictureLeavesOutOnlyWhatShowsNothing) {
  const SharedPicture overlay = frame("overlay", 128, 72, 12);
  auto& o = element("overlay", {0, 0, 0}, {}, {1280, 720, 0});
  o.addComponent<Image>().sprite = "overlay";
  draw();
  const testing_support::Box b = boxOf(overlay);
  EXPECT_FLOAT_EQ(b.x0, 0);
  EXPECT_FLOAT_EQ(b.y0, 0);
  EXPECT_FLOAT_EQ(b.x1, 1280);
  EXPECT_FLOAT_EQ(b.y1, 720);
  // The band is 4224 of 9216 texels, about 46 percent. Whole cells are kept, which adds some clear
  // area around it, so the limit is 60 percent.
  EXPECT_LT(areaOf(overlay), 0.6f * 1280 * 720);
  // Every pixel centre where the stretched picture shows is drawn.
  const Picture& p = *overlay;
  // Each texel is stretched to 10 pixels, so steps of 7 skip none. Screen y goes up while picture
  // rows go down, hence 1 - y / 720.
  for (float y = 0.5f; y < 720; y += 7)
    for (float x = 0.5f; x < 1280; x += 7)
      if (sampledAlpha(p, x / 1280, 1 - y / 720) > 0) {
        ASSERT_TRUE(drawnAt(overlay, x, y)) << x << ", " << y;
      }
}

TEST_F(CoveredImages, SmallOrFullPicturesStayOneQuad) {
  const SharedPicture ring = frame("ring", 64, 64, 4);
  const SharedPicture solid = addPicture("solid", 64, 64);
  struct Case {
    const char* sprite;
    Vec3 size;
  };
  // One case per reason to keep a single quad: ring has a clear middle but is small, solid is
  // drawn large but has nothing to leave out. Six indices are the two triangles of that quad.
  const Case cases[] = {{"ring", {100, 100, 0}}, {"solid", {1280, 720, 0}}};
  auto& image = element("image", {0, 0, 0}, {}, {}).addComponent<Image>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    image.sprite = c.sprite;
    image.gameObject().getComponent<RectTransform>()->sizeDelta = c.size;
    draw();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].indexCount, 6u);
  }
}

TEST_F(CoveredImages, AFilledPartIsCutTheSameWay) {
  const SharedPicture overlay = frame("overlay", 128, 128, 16);
  auto& image = element("bar", {0, 0, 0}, {}, {400, 400, 0}).addComponent<Image>();
  image.sprite = "overlay";
  image.fillMethod = Image::FillMethod::Horizontal;
  image.fillAmount = 0.5f;
  draw();
  const testing_support::Box b = boxOf(overlay);
  // Half of 400 is drawn, so the right edge falls at 200. The band of 16 texels in 128 is 50
  // pixels wide here, which puts x = 10 inside it and x = 150 in the clear part.
  EXPECT_FLOAT_EQ(b.x1, 200);
  EXPECT_LT(areaOf(overlay), 0.65f * 200 * 400);
  EXPECT_TRUE(drawnAt(overlay, 10, 200));    // the left band
  EXPECT_FALSE(drawnAt(overlay, 150, 200));  // the clear middle
}

}  // namespace
