/*
 * Draws the UI's pictures with shape calls instead of loading image files. ensureUiPictures checks
 * whether the engine's texture library already holds the set and, if not, addUiPictures registers
 * one maker function per name. A maker runs later, when its picture is wanted: it sets up a
 * PictureCanvas, paints shapes from back to front, since later ones cover earlier ones, and hands
 * the result over with take(). The makers share nothing but the palette and the canvas, so the
 * order they run in does not matter. The minimap makers also read a track plan from disk and may
 * return no picture.
 */
#include "content/ui_pictures.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "content/content_error.h"
#include "content/picture_canvas.h"
#include "content/track/centripetal_spline.h"
#include "content/track/track_plan.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/texture_library.h"

namespace content {

using platform::Color;
using platform::Picture;
using platform::TextureLibrary;

namespace {

// Red, green and blue are given as 0 to 255 and scaled to 0 to 1, but alpha is already 0 to 1 and
// passes through as it is. For example rgb(255, 138, 36) gives about 1, 0.54, 0.14 with alpha 1.
constexpr Color rgb(int r, int g, int b, float a = 1) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// The palette.
constexpr Color kNavy = rgb(16, 24, 40);
constexpr Color kNavyDeep = rgb(9, 14, 26);
constexpr Color kSlate = rgb(44, 60, 88);
constexpr Color kRim = rgb(120, 150, 200);
constexpr Color kWhite = rgb(255, 255, 255);
constexpr Color kOrange = rgb(255, 138, 36);
constexpr Color kOrangeDeep = rgb(236, 88, 16);
constexpr Color kCyan = rgb(38, 198, 255);
constexpr Color kCyanDeep = rgb(10, 130, 220);
constexpr Color kGreen = rgb(46, 204, 113);
constexpr Color kRed = rgb(240, 52, 52);
constexpr Color kAmber = rgb(255, 176, 32);
constexpr Color kLime = rgb(60, 230, 110);

// Replaces the alpha rather than multiplying it, so whatever alpha the colour had before is lost.
Color withAlpha(Color c, float a) {
  return {c.r, c.g, c.b, a};
}

// The rectangle reaches one pixel past the 8 by 8 canvas on each side, so none of its edges falls
// inside the picture and it is white right up to the border.
Picture plainWhite() {
  PictureCanvas c(8, 8);
  c.roundedRect(-1, -1, 9, 9, 0, kWhite);
  return c.take();
}

// A raised button with a darker lip: orange for the main action, blue for the others.
Picture button(Color light, Color face, Color lip) {
  // Three stacked shapes give the depth: the face ends at y 63, the lip at 68 and the shadow at
  // 72, so 5 pixels of lip and 4 of shadow stay visible below. Painting them in another order
  // would hide the lip or cover the face.
  PictureCanvas c(240, 72);
  c.roundedRect(2, 4, 238, 72, 22, withAlpha(kNavyDeep, 0.45f));  // shadow
  c.roundedRect(2, 0, 238, 68, 22, lip);
  c.roundedRect(2, 0, 238, 63, 22, light, face);
  c.roundedRectOutline(2, 0, 238, 63, 22, 2, withAlpha(kWhite, 0.35f));
  return c.take(30);
}

// An on-screen control: dark glass with a light rim, so the race shows through.
Picture pad() {
  PictureCanvas c(128, 128);
  c.roundedRect(2, 2, 126, 126, 34, withAlpha(kNavyDeep, 0.62f), withAlpha(kNavy, 0.72f));
  c.roundedRectOutline(2, 2, 126, 126, 34, 3, withAlpha(kWhite, 0.55f));
  return c.take(42);
}

// The accent runs from x 24 to 104, which leaves 24 pixels free on both sides of the 128-pixel
// width and keeps it between the rounded corners.
Picture panel() {
  PictureCanvas c(128, 128);
  c.roundedRect(0, 0, 128, 128, 30, rgb(28, 40, 66), kNavy);
  c.roundedRectOutline(0, 0, 128, 128, 30, 3, withAlpha(kRim, 0.7f));
  c.roundedRect(24, 6, 104, 10, 2, withAlpha(kCyan, 0.9f));  // the accent under the top edge
  return c.take(40);
}

// The cyan bar on the left edge spans y 8 to 56 of 64, so it stays out of the tightest part of the
// rounded corners.
Picture row() {
  PictureCanvas c(64, 64);
  c.roundedRect(0, 0, 64, 64, 12, withAlpha(kSlate, 0.82f), withAlpha(kNavy, 0.82f));
  c.roundedRect(0, 8, 5, 56, 2, withAlpha(kCyan, 0.9f));
  return c.take(16);
}

// Opaque: the intro's captions stack in one place, and the one before must not show through.
Picture caption() {
  // The radius of 40 is half the height, so both ends are half circles. Both fill colours keep
  // alpha 1; a withAlpha here would let the caption underneath show.
  PictureCanvas c(160, 80);
  c.roundedRect(0, 0, 160, 80, 40, kNavyDeep, kNavy);
  c.roundedRectOutline(0, 0, 160, 80, 40, 2, kOrange);
  return c.take(38);
}

// Standings boards (for 2, 5 or 7 rows): a panel with a cyan header bar.
// Stretched to the board's rect, so one small picture serves every row count.
Picture board() {
  PictureCanvas c(96, 96);
  c.roundedRect(0, 0, 96, 96, 22, withAlpha(kNavy, 0.78f), withAlpha(kNavyDeep, 0.78f));
  c.roundedRectOutline(0, 0, 96, 96, 22, 2, withAlpha(kRim, 0.5f));
  c.roundedRect(20, 7, 76, 11, 2, kCyan);
  return c.take(30);
}

// Covers small numbers only: the suffix is right for 1 to 20, but 21 would get "th". The badges
// ask for 1 to 8.
const char* ordinal(int n) {
  return n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
}

// Place must be 1 or more, because it picks the colour pair by index: place 1 reads entry 0, and 4
// and above all read entry 3. A place of 0 would read before the start of the table.
Picture placeBadge(int place) {
  const Color metals[][2] = {{rgb(255, 222, 92), rgb(230, 160, 20)},    // gold
                             {rgb(236, 242, 250), rgb(150, 166, 188)},  // silver
                             {rgb(244, 176, 128), rgb(184, 100, 52)},   // bronze
                             {rgb(96, 116, 150), rgb(44, 58, 86)}};     // the rest
  {
    const auto& m = metals[std::min(place, 4) - 1];
    PictureCanvas c(96, 96);
    c.disc(48, 51, 45, withAlpha(kNavyDeep, 0.5f));  // shadow
    c.disc(48, 48, 45, m[0], m[1]);
    c.ring(48, 48, 45, 4, withAlpha(kWhite, 0.9f));
    const Color ink = place <= 3 ? rgb(40, 28, 8) : kWhite;
    const std::string digit = std::to_string(place);
    // The number and its suffix, side by side and centred together.
    const float dw = c.text(-1000, 0, digit, 44, true, ink);
    // Both texts are first drawn at x -1000, far off the 96-pixel canvas, just to get the width
    // that text() returns. The visible drawing needs both widths before it can place either part.
    const float sw = c.text(-1000, 0, ordinal(place), 20, true, ink);
    // text() takes the middle of the text as x. With widths of 24 and 20, left is 48 - 22 = 26,
    // the digit is centred at 38 and the suffix at 60, so the pair ends at 70, as far from the
    // right edge as it starts from the left.
    const float left = 48 - (dw + sw) / 2;
    c.text(left + dw / 2, 50, digit, 44, true, ink);
    c.text(left + dw + sw / 2, 39, ordinal(place), 20, true, ink);
    return c.take();
  }
}

// The dial: a dark disc with a cyan scale where the needle sweeps, from 9 o'clock clockwise to
// 6 o'clock, red at the top of the range.
Picture gauge() {
  // Angles are in degrees clockwise from the top. The scale starts at 265, five degrees below 9
  // o'clock, and ends at 540, which is 180 plus a full turn; the added 360 keeps the end greater
  // than the start as the arc passes the top. The red part covers the last 60 degrees, 480 to 540.
  PictureCanvas c(192, 192);
  c.disc(96, 96, 93, withAlpha(kNavy, 0.75f), withAlpha(kNavyDeep, 0.85f));
  c.ring(96, 96, 93, 3, withAlpha(kRim, 0.6f));
  c.arc(96, 96, 81, 8, 265, 360 + 180, withAlpha(kCyan, 0.4f));
  c.arc(96, 96, 81, 8, 360 + 120, 360 + 180, withAlpha(kRed, 0.9f));
  // Thirteen ticks split the 275-degree sweep into 12 steps of about 22.9 degrees. Even ticks are
  // longer and thicker, from radius 60 instead of 66. The cosine is negated because y grows
  // downwards, so angle 0 points up. A change to the arc's range has to be made here too.
  for (int i = 0; i <= 12; ++i) {
    const float a = (265 + i * (275 / 12.0f)) * platform::kDegToRad;
    const float s = std::sin(a), k = -std::cos(a);
    const float inner = i % 2 == 0 ? 60 : 66;
    c.line({96 + s * inner, 96 + k * inner}, {96 + s * 72, 96 + k * 72}, i % 2 == 0 ? 3 : 2,
           withAlpha(kWhite, 0.85f));
  }
  return c.take();
}

// Points right from the centre; the dashboard turns it.
Picture needle() {
  // The canvas is as large as the gauge's and the hub sits at its centre, 96, 96, so turning the
  // whole picture about its middle turns the needle about the middle of the dial. The tip reaches
  // radius 80, close to the arc at 81, and a 16-pixel tail sticks out behind. The hub comes last
  // to cover the needle's middle.
  PictureCanvas c(192, 192);
  c.polygon({{80, 89}, {172, 94}, {176, 96}, {172, 98}, {80, 103}}, kOrange);
  c.line({108, 96}, {168, 96}, 2, withAlpha(rgb(255, 226, 180), 0.9f));
  c.disc(96, 96, 12, kSlate, kNavyDeep);
  c.ring(96, 96, 12, 3, kOrange);
  return c.take();
}

// Light, so the fuel gauge's own colour (green, yellow, red) shows through.
Picture fuelFill() {
  // The body shades from white to a light grey and the highlight is white, so a tint multiplied
  // over it keeps its hue.
  PictureCanvas c(64, 32);
  c.roundedRect(0, 0, 64, 32, 10, kWhite, rgb(200, 206, 214));
  c.roundedRect(6, 4, 58, 9, 3, withAlpha(kWhite, 0.8f));
  return c.take(14);
}

Picture check() {
  PictureCanvas c(64, 64);
  c.polyline({{14, 34}, {27, 47}, {51, 18}}, 9, kWhite, false);
  return c.take();
}

Picture cash() {
  PictureCanvas c(64, 64);
  // The shadow is the same disc moved 2 pixels down and drawn first, so only a thin crescent of it
  // shows below the coin.
  c.disc(32, 34, 29, withAlpha(kNavyDeep, 0.5f));
  c.disc(32, 32, 29, rgb(120, 236, 150), kGreen);
  c.ring(32, 32, 29, 3, rgb(20, 120, 60));
  c.text(32, 32, "$", 40, true, rgb(10, 70, 35));
  return c.take();
}

Picture wrongWay() {
  PictureCanvas c(360, 90);
  c.roundedRect(0, 3, 360, 90, 20, withAlpha(kNavyDeep, 0.5f));
  c.roundedRect(0, 0, 360, 86, 20, rgb(255, 90, 80), kRed);
  c.roundedRectOutline(0, 0, 360, 86, 20, 3, kWhite);
  // The text is centred at y 43, the middle of the 86-pixel face, not of the 90-pixel canvas,
  // whose last pixels belong to the shadow.
  c.text(180, 43, "WRONG WAY", 42, true, kWhite);
  return c.take();
}

// Start lights: a dark housing with three lamps, those of `lit` colour glowing.
Picture lights(Color lit, int litCount) {
  PictureCanvas c(240, 86);
  c.roundedRect(2, 5, 238, 86, 20, withAlpha(kNavyDeep, 0.5f));
  c.roundedRect(2, 2, 238, 82, 20, rgb(30, 36, 48), rgb(14, 18, 26));
  c.roundedRectOutline(2, 2, 238, 82, 20, 2, withAlpha(kRim, 0.6f));
  // The lamps sit at x 46, 120 and 194, evenly about the middle of the 240-pixel housing. They
  // light from the left: a litCount of 0 leaves all dark, 3 or more lights them all. The glow goes
  // down before the disc so that the halo lies behind the lamp.
  for (int i = 0; i < 3; ++i) {
    const float x = 46 + i * 74.0f;
    if (i < litCount) {
      c.glow(x, 42, 38, withAlpha(lit, 0.55f));
      c.disc(x, 42, 25, withAlpha(kWhite, 1), lit);
    } else {
      c.disc(x, 42, 25, rgb(48, 54, 66), rgb(28, 32, 40));
    }
    c.ring(x, 42, 25, 2, withAlpha(kNavyDeep, 0.9f));
  }
  return c.take();
}

Picture flare() {
  PictureCanvas c(128, 128);
  c.glow(64, 64, 64, withAlpha(rgb(255, 236, 200), 0.55f));
  c.glow(64, 64, 20, withAlpha(kWhite, 0.8f));
  return c.take();
}

// The edges of the screen light up while boosting; the middle stays clear.
Picture boostOverlay() {
  PictureCanvas c(128, 72);
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 128; ++x) {
      // Distances are scaled by half the width and half the height, so the clear area is an
      // ellipse that fits the picture's shape: d is about 1 at the middle of a side and 1.4 in a
      // corner.
      const float dx = (x + 0.5f - 64) / 64, dy = (y + 0.5f - 36) / 36;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Nothing is painted up to d 0.55. From there the alpha grows with the square of t: about
      // 0.22 at the middle of a side, where t is 0.52, and 0.8 in the corners, where t is nearly
      // 1.
      const float t = std::clamp((d - 0.55f) / 0.85f, 0.0f, 1.0f);
      if (t > 0) c.roundedRect(x, y, x + 1, y + 1, 0, withAlpha(kOrange, t * t * 0.8f));
    }
  return c.take();
}

Picture boostStreaks() {
  PictureCanvas c(192, 192);
  // A fixed seed makes the streaks start from the same number sequence on each run. The unsigned
  // product wraps at 32 bits by design of the type, and the top 24 bits divided by 2 to the 24th
  // give a value from 0 up to, but not including, 1.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 48; ++i) {
    const float a = next() * 2 * platform::kPi;
    // Streaks begin at radius 52 to 82 and are 22 to 52 long, so the middle stays empty. The
    // longest end near radius 134, past the canvas half-width of 96, and run off the picture.
    const float r0 = 52 + next() * 30, r1 = r0 + 22 + next() * 30;
    const float s = std::sin(a), k = std::cos(a);
    c.line({96 + k * r0, 96 + s * r0}, {96 + k * r1, 96 + s * r1}, 1 + next() * 1.2f,
           withAlpha(kWhite, 0.35f + next() * 0.35f));
  }
  return c.take();
}

Picture sliderTrack() {
  PictureCanvas track(64, 24);
  track.roundedRect(0, 0, 64, 24, 12, withAlpha(kNavyDeep, 0.7f), withAlpha(kNavy, 0.7f));
  track.roundedRectOutline(0, 0, 64, 24, 12, 2, withAlpha(kRim, 0.5f));
  return track.take(11);
}

Picture sliderFill() {
  // Same size, radius and take() value as the track, so that the fill's outline matches the
  // track's when both are stretched alike.
  PictureCanvas fill(64, 24);
  fill.roundedRect(0, 0, 64, 24, 12, kCyan, kCyanDeep);
  return fill.take(11);
}

Picture sliderHandle() {
  PictureCanvas handle(64, 64);
  handle.disc(32, 34, 28, withAlpha(kNavyDeep, 0.5f));
  handle.disc(32, 32, 28, kWhite, rgb(210, 220, 232));
  handle.ring(32, 32, 28, 2, withAlpha(kCyanDeep, 0.8f));
  return handle.take();
}

Picture toggleBox() {
  PictureCanvas box(64, 64);
  box.roundedRect(0, 0, 64, 64, 14, withAlpha(kNavy, 0.85f));
  box.roundedRectOutline(0, 0, 64, 64, 14, 3, withAlpha(kRim, 0.8f));
  return box.take(18);
}

// The level's track seen from above (+z up, +x right), fitted into a rounded dark tile, with
// the start line marked.
constexpr int kMapSize = 160;

// Returns the canvas, not a finished picture, because trackMap still has to draw the line on top.
PictureCanvas mapTile() {
  PictureCanvas c(kMapSize, kMapSize);
  c.roundedRect(0, 0, kMapSize, kMapSize, 24, withAlpha(kNavy, 0.62f), withAlpha(kNavyDeep, 0.62f));
  c.roundedRectOutline(0, 0, kMapSize, kMapSize, 24, 2, withAlpha(kRim, 0.45f));
  return c;
}

// Traces the plan's control points as a closed curve and scales it into the tile. Heights are
// dropped, so hills do not affect the shape. Fewer than three points cannot enclose a loop and
// give no picture, without a log line.
std::optional<Picture> trackMap(const TrackPlan& plan) {
  std::vector<platform::Vec3> points;
  for (const ControlPoint& p : plan.points) points.push_back({p.x, 0, p.z});
  if (points.size() < 3) return std::nullopt;
  ClosedCentripetalSpline spline(points);
  std::vector<platform::Vec3> line;
  // Four samples per segment, at 0, 0.25, 0.5 and 0.75. The end of a segment is left out because
  // the next one starts there, which would add the same point twice.
  for (size_t s = 0; s < spline.segmentCount(); ++s)
    for (int k = 0; k < 4; ++k) line.push_back(spline.position(s, k / 4.0f));
  // The bounds come from the sampled curve, not the control points, since the curve can swing out
  // beyond them and would then leave the margin.
  float x0 = line[0].x, x1 = x0, z0 = line[0].z, z1 = z0;
  for (const auto& p : line) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
  }
  constexpr int kSize = kMapSize;
  constexpr float kMargin = 18;
  // One span, the larger of the two, scales both axes so the track keeps its proportions. The
  // floor of 1 prevents a division by zero when all points coincide. A span of 620 gives (160 -
  // 36) / 620 = 0.2 pixels per unit.
  const float span = std::max({x1 - x0, z1 - z0, 1.0f});
  const float s = (kSize - 2 * kMargin) / span;
  const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
  std::vector<Point> px;
  // z is subtracted because pixel rows grow downwards while +z should point up. At span 620, a
  // point 310 above the centre lands at 80 - 62 = 18, exactly on the margin.
  for (const auto& p : line) px.push_back({kSize / 2 + (p.x - cx) * s, kSize / 2 - (p.z - cz) * s});
  PictureCanvas c = mapTile();
  // The wide dark stroke lies under the narrower white one and leaves an edge of 2.5 pixels on
  // each side, which keeps the line readable on the half-transparent tile.
  c.polyline(px, {{10, withAlpha(kNavyDeep, 0.9f)}, {5, kWhite}}, true);
  c.disc(px[0].x, px[0].y, 7, kOrange);
  c.ring(px[0].x, px[0].y, 7, 2, kWhite);
  return c.take();
}

}  // namespace

// The lambdas capture by value because the makers run after this function has returned; a captured
// reference to root or to a loop variable would dangle by then.
void addUiPictures(TextureLibrary& lib, const std::filesystem::path& root) {
  lib.addMaker("white", plainWhite);
  lib.addMaker("button", [] { return button(rgb(255, 160, 64), kOrange, kOrangeDeep); });
  lib.addMaker("button-blue",
               [] { return button(rgb(70, 150, 240), rgb(36, 104, 200), rgb(20, 62, 130)); });
  lib.addMaker("pad", pad);
  lib.addMaker("panel", panel);
  lib.addMaker("row", row);
  lib.addMaker("caption", caption);
  for (const char* name : {"board-2", "board-5", "board-7"}) lib.addMaker(name, board);
  for (int place = 1; place <= 8; ++place)
    lib.addMaker("place" + std::to_string(place), [place] { return placeBadge(place); });
  lib.addMaker("gauge", gauge);
  lib.addMaker("needle", needle);
  lib.addMaker("fuel-fill", fuelFill);
  lib.addMaker("check", check);
  lib.addMaker("cash", cash);
  lib.addMaker("wrong-way", wrongWay);
  lib.addMaker("lights-red", [] { return lights(kRed, 3); });
  lib.addMaker("lights-amber", [] { return lights(kAmber, 3); });
  lib.addMaker("lights-green", [] { return lights(kLime, 3); });
  lib.addMaker("flare", flare);
  lib.addMaker("boost-overlay", boostOverlay);
  lib.addMaker("boost-streaks", boostStreaks);
  lib.addMaker("slider-track", sliderTrack);
  lib.addMaker("slider-fill", sliderFill);
  lib.addMaker("slider-handle", sliderHandle);
  // ensureUiPictures looks for this very name to tell whether the set is there. If it is renamed
  // or removed, the check must change with it, or the set is registered again on each call.
  lib.addMaker("toggle-box", toggleBox);
  for (int level = 1; level <= kMapLevels; ++level)
    lib.addMaker("map-level" + std::to_string(level), [root, level]() -> std::optional<Picture> {
      char file[32];
      // The level is padded to two digits: level 3 becomes "tracks/level03.json", 19 characters,
      // which fits the buffer with room to spare.
      std::snprintf(file, sizeof file, "tracks/level%02d.json", level);
      try {
        return trackMap(loadTrackPlan(root / file, file));
      } catch (const ContentError& e) {
        // Only a ContentError ends here, as a warning and no map; other exceptions pass on to
        // whoever asked for the picture.
        platform::log::warn("no minimap for level {}: {}", level, e.what());
        return std::nullopt;
      }
    });
}

void ensureUiPictures(platform::Engine& engine, const std::filesystem::path& root) {
  TextureLibrary& lib = TextureLibrary::of(engine);
  // Registered late in the set and by nobody else: when it is there, the whole set is.
  if (lib.contains("toggle-box")) return;
  addUiPictures(lib, root);
}

}  // namespace content
