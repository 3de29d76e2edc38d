/*
 * Paints the pictures pixel by pixel and hands them to the engine's texture library. Each painter
 * makes a Canvas, gives fill a function from pixel position to colour and returns the finished
 * Picture through take. Roughness comes from a hash of the position, not from a random source, so
 * the pixels do not depend on when or how often they are made. addWorldPictures is the one entry
 * point and gives the results their names.
 */
#include "content/world_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "content/track/road_profile.h"
#include "platform/render/texture_library.h"

namespace content {

using platform::Picture;

namespace {

struct Rgba {
  // Channels run from 0 to 1. Alpha defaults to 1, so a painter that gives three values gets an
  // opaque pixel.
  float r, g, b, a = 1;
};

class Canvas {
 public:
  Canvas(int w, int h) {
    p_.width = w;
    p_.height = h;
    p_.pixels.assign(static_cast<size_t>(w) * h * 4, 255);
  }
  int width() const { return p_.width; }
  int height() const { return p_.height; }
  void set(int x, int y, Rgba c) {
    // Positions outside the picture are dropped, which keeps the pointer below inside the buffer.
    if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
    // Rows follow each other, four bytes a pixel: in a picture 64 wide, (2, 1) starts at byte (64
    // + 2) * 4 = 264.
    uint8_t* px = &p_.pixels[(static_cast<size_t>(y) * p_.width + x) * 4];
    // Clamping comes before the cast because a float outside the byte's range has no defined
    // conversion. Adding 0.5 rounds to the nearest step, so 0.5 is stored as 128.
    for (float v : {c.r, c.g, c.b, c.a})
      *px++ = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
  }
  template <typename F>
  void fill(F colourAt) {
    for (int y = 0; y < p_.height; ++y)
      for (int x = 0; x < p_.width; ++x) set(x, y, colourAt(x, y));
  }
  // Moves the pixels out instead of copying them, so this has to be the last use of a canvas.
  Picture take() { return std::move(p_); }

 private:
  Picture p_;
};

// Fine grain, the same on every run.
float grain(int x, int y, uint32_t seed) {
  // The mixing relies on unsigned arithmetic, which wraps on overflow by definition. The low 16
  // bits of the result are scaled to 0 to 1, both ends included.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Digits 0-9 in a 5 x 7 grid, rows from the top, bit 4 the left column.
constexpr std::array<std::array<uint8_t, 7>, 10> kDigits = {{
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e},
    {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f},
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02},
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e},
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e},
    {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c},
}};

Picture positionBadge(int place) {
  constexpr int kSize = 128;
  Canvas c(kSize, kSize);
  const Rgba face = place == 1   ? Rgba{0.98f, 0.78f, 0.12f}
                    : place == 2 ? Rgba{0.78f, 0.8f, 0.84f}
                    : place == 3 ? Rgba{0.8f, 0.5f, 0.22f}
                                 : Rgba{0.16f, 0.36f, 0.78f};
  // The centre falls between pixels 63 and 64, at 63.5. The disc has radius 62, and its white rim
  // lies outside radius 54.
  const float centre = (kSize - 1) / 2.0f, outer = kSize / 2.0f - 2, ring = outer - 8;
  const int cell = 10, dw = 5 * cell, dh = 7 * cell;
  // The digit takes 50 by 70 pixels, so centring puts its corner at (39, 29).
  const int x0 = (kSize - dw) / 2, y0 = (kSize - dh) / 2;
  const auto& digit = kDigits[static_cast<size_t>(place % 10)];
  c.fill([&](int x, int y) -> Rgba {
    const float d = std::hypot(x - centre, y - centre);
    if (d > outer) return {0, 0, 0, 0};
    if (d > ring) return {1, 1, 1, 1};
    const int gx = (x - x0) / cell, gy = (y - y0) / cell;
    // Integer division rounds towards zero, so x = 35 would also give gx = 0; the tests against x0
    // and y0 keep such pixels out. The range tests must come before the lookup in digit.
    if (x >= x0 && y >= y0 && gx < 5 && gy < 7 && (digit[static_cast<size_t>(gy)] >> (4 - gx) & 1))
      return {1, 1, 1, 1};
    const float shade = 1 - 0.25f * (y / static_cast<float>(kSize));
    return {face.r * shade, face.g * shade, face.b * shade, 1};
  });
  return c.take();
}

// Across (x): asphalt with edge lines and centre dashes, kerb blocks, a plain strip.
// Down (y): 10 m of road.
Picture roadSurface() {
  using namespace road_atlas;
  Canvas c(256, 128);
  auto u = [&](int x) { return (x + 0.5f) / c.width(); };
  c.fill([&](int x, int y) -> Rgba {
    const float g = 0.9f + 0.1f * grain(x, y, 7);
    const float along = (y + 0.5f) / c.height();
    const float s = u(x);
    // Asphalt is painted 0.01 past its nominal edge, so samples that blend across the border still
    // meet asphalt. The kerb gets 0.02 in the same way.
    if (s < kAsphaltTo + 0.01f) {
      const float across = (s - kAsphaltFrom) / (kAsphaltTo - kAsphaltFrom);
      const bool edgeLine =
          (across > 0.02f && across < 0.035f) || (across > 0.965f && across < 0.98f);
      // The picture spans 10 m of road, so each dash is 4 m long with a 6 m gap.
      const bool dash = std::fabs(across - 0.5f) < 0.007f && along < 0.4f;
      if (edgeLine || dash) return {g, g, g};
      return {0.55f * g, 0.55f * g, 0.57f * g};
    }
    if (s < kKerbTo + 0.02f) {
      // Even blocks are red. The count per repeat has to be even, or two red blocks would meet
      // where the picture repeats.
      const bool red = static_cast<int>(along * kKerbBlocksPerRepeat) % 2 == 0;
      return red ? Rgba{0.86f * g, 0.14f * g, 0.12f * g} : Rgba{g, g, g};
    }
    return {g, g, g};
  });
  return c.take();
}

// Across (x): from the barrier's foot to its top; down (y): 4 m along the road.
Picture barrier(bool coast) {
  Canvas c(64, 64);
  c.fill([&](int x, int y) -> Rgba {
    const float g = 0.88f + 0.12f * grain(x, y, coast ? 3 : 5);
    const bool joint = y < 2;
    if (coast) {
      const float across = (x + 0.5f) / 64;
      if (joint) return {0.55f * g, 0.55f * g, 0.58f * g};
      // The blue band covers columns 35 to 50 of 64.
      if (across > 0.55f && across < 0.8f) return {0.12f * g, 0.42f * g, 0.8f * g};
      return {0.95f * g, 0.95f * g, 0.92f * g};
    }
    const bool red = y < 32;
    if (joint || y == 32) return {0.3f * g, 0.3f * g, 0.3f * g};
    return red ? Rgba{0.85f * g, 0.14f * g, 0.1f * g} : Rgba{0.96f * g, 0.96f * g, 0.96f * g};
  });
  return c.take();
}

Picture groundGrain() {
  Canvas c(64, 64);
  c.fill([&](int x, int y) -> Rgba {
    // Mixes fine grain with coarser patches of 4 by 4 pixels; the weights add up to 1, so g stays
    // within 0.84 to 1.
    const float g = 0.84f + 0.16f * (0.6f * grain(x, y, 11) + 0.4f * grain(x / 4, y / 4, 13));
    return {g, g, g};
  });
  return c.take();
}

Picture seaWaves() {
  Canvas c(64, 64);
  c.fill([&](int x, int y) -> Rgba {
    // The inner sine shifts x from row to row, which bends the crests instead of leaving them
    // straight.
    const float wave = 0.5f + 0.5f * std::sin((x + 3 * std::sin(y * 0.3f)) * 0.4f + y * 0.1f);
    const float g = 0.82f + 0.12f * wave + 0.06f * grain(x, y, 17);
    return {g, std::min(1.0f, g * 1.04f), std::min(1.0f, g * 1.08f)};
  });
  return c.take();
}

Picture finishBanner() {
  Canvas c(64, 32);
  c.fill([&](int x, int y) -> Rgba {
    // Squares are 8 pixels wide, giving 8 by 4 of them; both counts are even, so the pattern
    // continues unbroken when repeated.
    const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
    return dark ? Rgba{0.05f, 0.05f, 0.05f} : Rgba{0.97f, 0.97f, 0.97f};
  });
  return c.take();
}

}  // namespace

void addWorldPictures(platform::Engine& engine) {
  auto& library = platform::TextureLibrary::of(engine);
  // One name stands for the whole set: once it is found, nothing is made or added again.
  if (library.find("road-surface")) return;
  for (int place = 1; place <= 8; ++place)
    library.add("position-" + std::to_string(place), positionBadge(place));
  library.add("road-surface", roadSurface());
  library.add("barrier-coast", barrier(true));
  library.add("barrier-forest", barrier(false));
  library.add("ground-grain", groundGrain());
  library.add("sea-waves", seaWaves());
  library.add("finish-banner", finishBanner());
}

}  // namespace content
