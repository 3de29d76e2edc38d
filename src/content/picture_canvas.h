#pragma once
// Draws flat, anti-aliased shapes and text into a picture in memory, for the pictures the game
// makes in code. Coordinates are pixels from the top-left corner, y down (the picture's row
// order); each shape blends over what is there with its edge coverage. Text uses the UI's font
// and is skipped when there is none.

#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/texture_library.h"

namespace content {

struct Point {
  float x = 0, y = 0;
};

class PictureCanvas {
 public:
  PictureCanvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Colours run from `top` at y0 to `bottom` at y1.
  void roundedRect(float x0, float y0, float x1, float y1, float radius, platform::Color top,
                   platform::Color bottom);
  void roundedRect(float x0, float y0, float x1, float y1, float radius, platform::Color c) {
    roundedRect(x0, y0, x1, y1, radius, c, c);
  }
  // Only the outline, `thickness` wide inside the shape's edge.
  void roundedRectOutline(float x0, float y0, float x1, float y1, float radius, float thickness,
                          platform::Color c);
  // Colours run from `centre` at the middle to `edge` at the rim.
  void disc(float cx, float cy, float r, platform::Color centre, platform::Color edge);
  void disc(float cx, float cy, float r, platform::Color c) { disc(cx, cy, r, c, c); }
  void ring(float cx, float cy, float r, float thickness, platform::Color c);
  // An arc of a ring from angle a0 to a1 (degrees, clockwise from the top).
  void arc(float cx, float cy, float r, float thickness, float a0, float a1, platform::Color c);
  // Round-capped strokes.
  void line(Point a, Point b, float thickness, platform::Color c);
  struct Stroke {
    float thickness;
    platform::Color color;
  };
  // The same path stroked several times, widest first (an outline under a line), measured once.
  void polyline(const std::vector<Point>& points, const std::vector<Stroke>& strokes, bool closed);
  void polyline(const std::vector<Point>& points, float thickness, platform::Color c, bool closed) {
    polyline(points, {{thickness, c}}, closed);
  }
  // A filled convex or star-shaped polygon (winding ignored).
  void polygon(const std::vector<Point>& points, platform::Color c);
  // Soft light: full at the centre, fading to nothing at r.
  void glow(float cx, float cy, float r, platform::Color c);
  // Text centred on (cx, cy) at an em size in pixels; the width it took (0 without a font).
  float text(float cx, float cy, std::string_view utf8, int pixelSize, bool bold,
             platform::Color c);

  platform::Picture take(int border = 0);

 private:
  void blend(int x, int y, platform::Color c, float coverage);
  template <class Coverage, class Colour>
  void paint(float x0, float y0, float x1, float y1, Coverage coverage, Colour colour);

  int width_, height_;
  std::vector<float> rgba_;  // straight alpha, 0..1
};

}  // namespace content
