/*
 * Rasterises shapes on the CPU from signed distances. Most shapes hand paint() a box, a coverage
 * function and a colour function; paint() samples them at pixel centres and passes the result to
 * blend(), which composites into a float buffer with straight alpha. Polylines and text work out
 * their own coverage and call blend() directly, so they do their own clipping. Order matters, as
 * later shapes go over earlier ones, and take() converts the buffer to bytes at the end.
 */
#include "content/picture_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_font_atlas.h"
#include "platform/ui/ui_text_layout.h"

namespace content {

using platform::Color;

namespace {

// std::hypot is careful about overflow and slow; these distances are a few hundred pixels.
float len(float x, float y) {
  return std::sqrt(x * x + y * y);
}

float cover(float signedDistance) {
  return std::clamp(0.5f - signedDistance, 0.0f, 1.0f);
}

// Measures to a rectangle shrunk by r on every side, then subtracts r, which rounds the corners.
// For 100 by 40 with r 10 the inner half sizes are 40 and 10: the centre gives -10 - 10 = -20, and
// the middle of the right edge 10 - 10 = 0. r should not exceed half the shorter side.
float roundedRectDistance(float px, float py, float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
  const float outside = len(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float segmentDistance(float px, float py, Point a, Point b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  // The clamp holds the nearest point between the ends, which is what makes the caps round. A
  // segment of no length measures to `a`, so it draws a dot.
  const float t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0f, 1.0f) : 0;
  return len(px - (a.x + t * dx), py - (a.y + t * dy));
}

Color mix(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace

PictureCanvas::PictureCanvas(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<size_t>(width) * height * 4, 0.0f) {}

// Source-over for straight alpha. x and y are not checked here, so callers must keep them inside
// the picture.
void PictureCanvas::blend(int x, int y, Color c, float coverage) {
  const float a = c.a * coverage;
  if (a <= 0) return;
  float* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  // An opaque source hides the old colour, and a clear pixel has none worth mixing in, so both
  // cases simply store the new one.
  if (a >= 1 || p[3] <= 0) {
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a;
    return;
  }
  // Colours are weighted by alpha and divided by the total: 0.5 over 0.5 gives alpha 0.75, with
  // the new colour counting two thirds and the old one third.
  const float out = a + p[3] * (1 - a);
  if (out <= 0) return;
  p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / out;
  p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / out;
  p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / out;
  p[3] = out;
}

template <class Coverage, class Colour>
void PictureCanvas::paint(float x0, float y0, float x1, float y1, Coverage coverage,
                          Colour colour) {
  // The box grows by a pixel because the soft edge reaches half a pixel past the shape, and it is
  // cut to the picture so that blend() gets valid indices.
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0 - 1)));
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0 - 1)));
  const int ix1 = std::min(width_, static_cast<int>(std::ceil(x1 + 1)));
  const int iy1 = std::min(height_, static_cast<int>(std::ceil(y1 + 1)));
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float c = coverage(px, py);
      if (c > 0) blend(x, y, colour(px, py), c);
    }
}

void PictureCanvas::roundedRect(float x0, float y0, float x1, float y1, float r, Color top,
                                Color bottom) {
  // A vertical gradient: one colour per row, worked out once.
  std::vector<Color> rows(static_cast<size_t>(height_));
  // The divisor of at least 1 keeps a rectangle of no height from dividing by zero, and mix()
  // clamps the rows above and below the shape. The colour function finds its row by cutting the
  // 0.5 off py.
  for (int y = 0; y < height_; ++y)
    rows[static_cast<size_t>(y)] = mix(top, bottom, (y + 0.5f - y0) / std::max(1.0f, y1 - y0));
  paint(
      x0, y0, x1, y1,
      [&](float px, float py) { return cover(roundedRectDistance(px, py, x0, y0, x1, y1, r)); },
      [&](float, float py) { return rows[static_cast<size_t>(py)]; });
}

void PictureCanvas::roundedRectOutline(float x0, float y0, float x1, float y1, float r,
                                       float thickness, Color c) {
  paint(
      x0, y0, x1, y1,
      [&](float px, float py) {
        const float d = roundedRectDistance(px, py, x0, y0, x1, y1, r);
        // The smaller of two coverages is their overlap: inside the outer edge, and not yet
        // `thickness` deep. With thickness 4, d = -2 gives 1, d = -4 gives 0.5 and d = -5 gives 0.
        return std::min(cover(d), cover(-d - thickness));
      },
      [&](float, float) { return c; });
}

// r divides the distance for the gradient, so it must be above zero.
void PictureCanvas::disc(float cx, float cy, float r, Color centre, Color edge) {
  paint(
      cx - r, cy - r, cx + r, cy + r,
      [&](float px, float py) { return cover(len(px - cx, py - cy) - r); },
      [&](float px, float py) { return mix(centre, edge, len(px - cx, py - cy) / r); });
}

// r is the outer radius and the band grows inwards: r 20 with thickness 4 covers 16 to 20, with
// half coverage at both limits.
void PictureCanvas::ring(float cx, float cy, float r, float thickness, Color c) {
  paint(
      cx - r, cy - r, cx + r, cy + r,
      [&](float px, float py) {
        const float d = len(px - cx, py - cy);
        return std::min(cover(d - r), cover(r - thickness - d));
      },
      [&](float, float) { return c; });
}

void PictureCanvas::arc(float cx, float cy, float r, float thickness, float a0, float a1, Color c) {
  paint(
      cx - r, cy - r, cx + r, cy + r,
      [&](float px, float py) {
        const float d = len(px - cx, py - cy);
        // Clockwise from the top with y down: atan2 of (x, -y).
        float a = std::atan2(px - cx, -(py - cy)) * platform::kRadToDeg;
        // atan2 gives -180 to 180, so an angle before a0 is tried one turn later: for an arc from
        // 0 to 270, the point straight left comes out as -90 and becomes 270. One turn is all that
        // is added, so a0 and a1 should lie within -180 to 540. The ends are cut hard, without a
        // soft edge.
        if (a < a0) a += 360;
        if (a < a0 || a > a1) return 0.0f;
        return std::min(cover(d - r), cover(r - thickness - d));
      },
      [&](float, float) { return c; });
}

void PictureCanvas::line(Point a, Point b, float thickness, Color c) {
  const float h = thickness / 2;
  paint(
      std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h,
      std::max(a.y, b.y) + h,
      [&](float px, float py) { return cover(segmentDistance(px, py, a, b) - h); },
      [&](float, float) { return c; });
}

// Keeps the distance to the nearest segment for each pixel and blends once per stroke, so a
// translucent line doesn't darken where segments meet or cross.
void PictureCanvas::polyline(const std::vector<Point>& pts, const std::vector<Stroke>& strokes,
                             bool closed) {
  if (pts.size() < 2 || strokes.empty()) return;
  // One pass over the whole picture per segment would be slow for long paths: measure the
  // distance to the path near each segment only, then stroke from that field.
  float h = 0;
  // The widest stroke sets how far around each segment to measure, which is enough for the
  // narrower ones too.
  for (const Stroke& s : strokes) h = std::max(h, s.thickness / 2);
  std::vector<float> distance(static_cast<size_t>(width_) * height_, 1e30f);
  // A closed path has one more segment, from the last point back to the first through the modulo
  // below.
  const size_t n = closed ? pts.size() : pts.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    const Point a = pts[i], b = pts[(i + 1) % pts.size()];
    const int ix0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - h - 1)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - h - 1)));
    const int ix1 = std::min(width_, static_cast<int>(std::ceil(std::max(a.x, b.x) + h + 1)));
    const int iy1 = std::min(height_, static_cast<int>(std::ceil(std::max(a.y, b.y) + h + 1)));
    for (int y = iy0; y < iy1; ++y)
      for (int x = ix0; x < ix1; ++x) {
        float& d = distance[static_cast<size_t>(y) * width_ + x];
        d = std::min(d, segmentDistance(x + 0.5f, y + 0.5f, a, b));
      }
  }
  for (const Stroke& s : strokes)
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const float d = distance[static_cast<size_t>(y) * width_ + x];
        // Pixels that no segment's box touched still hold 1e30 and are skipped.
        if (d < 1e29f) blend(x, y, s.color, cover(d - s.thickness / 2));
      }
}

void PictureCanvas::polygon(const std::vector<Point>& pts, Color c) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const Point& p : pts) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  paint(
      x0, y0, x1, y1,
      [&](float px, float py) {
        // Even-odd inside test, then the distance to the nearest edge for a soft rim.
        bool inside = false;
        float d = 1e30f;
        // j trails i by one and starts at the last point, so the closing edge is included.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          const Point a = pts[i], b = pts[j];
          // Counts edges crossed by a ray towards +x. The first test passes only if the edge's
          // ends lie on different sides of py, so b.y - a.y can't be zero in the division.
          if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
          d = std::min(d, segmentDistance(px, py, a, b));
        }
        return cover(inside ? -d : d);
      },
      [&](float, float) { return c; });
}

void PictureCanvas::glow(float cx, float cy, float r, Color c) {
  paint(
      cx - r, cy - r, cx + r, cy + r,
      [&](float px, float py) {
        // The squared falloff goes in as coverage and so scales the colour's alpha: halfway to r
        // it is 0.25.
        const float t = 1 - std::min(1.0f, len(px - cx, py - cy) / r);
        return t * t;
      },
      [&](float, float) { return c; });
}

float PictureCanvas::text(float cx, float cy, std::string_view utf8, int size, bool bold, Color c) {
  platform::FontAtlas& font = platform::FontAtlas::shared();
  if (!font.ready()) return 0;
  const std::u32string cps = platform::decodeUtf8(utf8);
  // The width is needed before drawing to find the left end, so this loop must add the same
  // advances and kerning as the one below, or the text drifts off centre.
  float width = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    width += font.advance(cps[i], size, bold);
    if (i + 1 < cps.size()) width += font.kerning(cps[i], cps[i + 1], size, bold);
  }
  // Centre the cap height (about 0.73 em in DejaVu Sans) on cy.
  const float baseline = std::round(cy + size * 0.365f);
  float pen = std::round(cx - width / 2);
  for (size_t i = 0; i < cps.size(); ++i) {
    const platform::FontAtlas::Glyph& g = font.glyph(cps[i], size, bold);
    if (g.picture) {
      const platform::Picture& atlas = *g.picture;
      for (int y = g.y0; y < g.y1; ++y)
        for (int x = g.x0; x < g.x1; ++x) {
          // The pen keeps its fraction and is rounded for each glyph, so rounding errors don't add
          // up along the line.
          const int tx = static_cast<int>(std::round(pen)) + x;
          const int ty = static_cast<int>(baseline) + y;
          if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
          const size_t at =
              (static_cast<size_t>(g.atlasY + y - g.y0) * atlas.width + g.atlasX + x - g.x0) * 4;
          // The first of the atlas pixel's four channels serves as the glyph's coverage.
          blend(tx, ty, c, atlas.pixels[at] / 255.0f);
        }
    }
    pen += font.advance(cps[i], size, bold);
    if (i + 1 < cps.size()) pen += font.kerning(cps[i], cps[i + 1], size, bold);
  }
  return width;
}

// Leaves the canvas as it is, so drawing can go on afterwards.
platform::Picture PictureCanvas::take(int border) {
  platform::Picture p;
  p.width = width_;
  p.height = height_;
  p.border = border;
  p.pixels.resize(rgba_.size());
  // Adding 0.5 rounds to the nearest byte instead of down: 0.5 becomes 128. The clamp keeps values
  // outside 0 to 1 from overflowing.
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
      const float* q = &rgba_[i];
      uint8_t* out = &p.pixels[i];
      if (q[3] > 0) {
        for (int k = 0; k < 4; ++k) out[k] = byte(q[k]);
        continue;
      }
      // A clear pixel takes the colour of its painted neighbours, so filtering at an edge
      // blends towards the shape's own colour instead of darkening it.
      float sum[3] = {0, 0, 0}, weight = 0;
      // Reads the float buffer and not the output, so colour spreads by exactly one pixel whatever
      // the scan order. Weighting by alpha lets a solid neighbour count for more than a faint one.
      auto take = [&](int nx, int ny) {
        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) return;
        const float* n = &rgba_[(static_cast<size_t>(ny) * width_ + nx) * 4];
        for (int k = 0; k < 3; ++k) sum[k] += n[k] * n[3];
        weight += n[3];
      };
      take(x - 1, y), take(x + 1, y), take(x, y - 1), take(x, y + 1);
      // With no painted neighbour the weight is zero and the pixel stays black; alpha is zero in
      // either case, so the borrowed colour shows only through filtering.
      for (int k = 0; k < 3; ++k) out[k] = weight > 0 ? byte(sum[k] / weight) : 0;
      out[3] = 0;
    }
  return p;
}

}  // namespace content
