/*
 * Builds each track prop from a few ModelKit solids with fixed sizes; only the arch and the
 * chequered line take a width from the caller. Each function starts an empty mesh, lets the kit
 * append to it by reference and returns it, sharing nothing with the others but the colour
 * constants. Details laid on a surface stand slightly proud of it, since two faces in the same
 * plane would flicker.
 */
#include "content/model/prop_models.h"

#include <algorithm>
#include <cmath>

#include "content/model/model_kit.h"

namespace content::props {

using platform::Color;
using platform::Mesh;
using platform::Vec3;

namespace {

constexpr Color kCyan{0.1f, 0.78f, 1, 1};
constexpr Color kWhite{0.95f, 0.95f, 0.95f, 1};
constexpr Color kOrange{1, 0.42f, 0.05f, 1};
constexpr Color kGold{1, 0.8f, 0.15f, 1};
constexpr Color kGreen{0.22f, 0.66f, 0.3f, 1};
constexpr Color kRed{0.82f, 0.1f, 0.08f, 1};
constexpr Color kDark{0.1f, 0.1f, 0.12f, 1};

}  // namespace

Mesh checkpointArch(float span) {
  Mesh m;
  ModelKit k(m);
  const float half = span / 2;
  for (float s : {-1.0f, 1.0f}) {
    // `span` runs between the post centres. Four bands of 1.12 reach y 4.48, and the banner starts
    // at 4.35, so it overlaps the posts without a gap.
    for (int band = 0; band < 4; ++band)
      k.box({s * half, 0.56f + band * 1.12f, 0}, {0.4f, 1.12f, 0.4f}, band % 2 ? kWhite : kCyan);
    k.box({s * half, 0.1f, 0}, {0.8f, 0.2f, 0.8f}, kDark);
  }
  k.box({0, 4.75f, 0}, {span + 0.4f, 0.8f, 0.25f}, kCyan);
  // White squares along both faces of the banner.
  for (float z : {-0.14f, 0.14f})
    for (int i = -2; i <= 2; ++i) k.box({i * span / 5, 4.75f, z}, {0.5f, 0.5f, 0.03f}, kWhite);
  return m;
}

Mesh speedGateLine(float width) {
  Mesh m;
  ModelKit k(m);
  // The count is rounded down and the squares stretched to fill the width exactly: 8.3 gives 16
  // squares of about 0.52. At least two are kept so the pattern shows on a narrow line.
  const int squares = std::max(2, static_cast<int>(width / 0.5f));
  const float w = width / squares;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < squares; ++i)
      k.box({-width / 2 + (i + 0.5f) * w, 0.03f, (row - 0.5f) * 0.5f}, {w, 0.02f, 0.5f},
            (i + row) % 2 ? kDark : kWhite);
  return m;
}

Mesh boostPad() {
  Mesh m;
  ModelKit k(m);
  k.taperedBox({0, 0.04f, 0}, {2.0f, 0.08f, 2.4f}, 0.92f, 0.94f, 0, kDark);
  // Three chevrons pointing along the lap.
  for (int i = 0; i < 3; ++i) {
    const float z = -0.7f + 0.7f * i;
    for (float s : {-1.0f, 1.0f}) {
      const Vec3 tip{0, 0.1f, z + 0.35f}, back{s * 0.75f, 0.1f, z - 0.2f};
      // `across` is `along` turned a quarter in the ground plane, still of unit length because
      // both points share one height. Each arm is thus 0.24 wide.
      const Vec3 along = (tip - back).normalized(), across{-along.z, 0, along.x};
      const Vec3 w = across * 0.12f, up{0, 0.05f, 0};
      k.block({back - w, tip - w, tip + w, back + w, back - w + up, tip - w + up, tip + w + up,
               back + w + up},
              kOrange);
    }
  }
  return m;
}

Mesh coinDisc() {
  Mesh m;
  ModelKit k(m);
  k.tube({0, 1, -0.06f}, {0, 1, 0.06f}, 0.42f, 0.42f, 16, kGold);
  // The inner disc is 0.04 thicker, so it shows as a raised centre on both faces.
  k.tube({0, 1, -0.08f}, {0, 1, 0.08f}, 0.26f, 0.26f, 12, {1, 0.9f, 0.4f, 1});
  return m;
}

Mesh cashStack() {
  Mesh m;
  ModelKit k(m);
  for (int i = 0; i < 4; ++i) {
    // Gives twists of -0.12, 0.12, 0 and -0.12 radians from bottom to top: an untidy stack that is
    // the same on every build.
    const float twist = 0.12f * ((i * 5) % 3 - 1);
    const float c = std::cos(twist), s = std::sin(twist);
    const float hx = 0.45f, hz = 0.22f, y0 = 0.85f + 0.09f * i, y1 = y0 + 0.08f;
    auto at = [&](float x, float y, float z) { return Vec3{x * c - z * s, y, x * s + z * c}; };
    k.block({at(-hx, y0, -hz), at(hx, y0, -hz), at(hx, y0, hz), at(-hx, y0, hz), at(-hx, y1, -hz),
             at(hx, y1, -hz), at(hx, y1, hz), at(-hx, y1, hz)},
            i % 2 ? kGreen : Color{0.3f, 0.75f, 0.38f, 1});
  }
  // Deeper than the notes by enough to cover their twisted edges as well.
  k.box({0, 1.02f, 0}, {0.14f, 0.38f, 0.47f}, kWhite);  // the paper band round the stack
  k.box({0, 1.22f, 0}, {0.16f, 0.01f, 0.2f}, kGold);    // its seal
  return m;
}

Mesh jerrycan() {
  Mesh m;
  ModelKit k(m);
  k.box({0, 0.32f, 0}, {0.5f, 0.6f, 0.2f}, kRed);
  // The X pressed into each face, the handle and the spout.
  for (float z : {-0.105f, 0.105f})
    for (float tilt : {-1.0f, 1.0f}) {
      // The bars' centre lines lie 0.005 outside the body's face at 0.1, so about half of each bar
      // shows.
      const Vec3 a{-0.17f, 0.12f, z}, b{0.17f, 0.52f, z};
      const Vec3 p = tilt > 0 ? a : Vec3{a.x, b.y, z}, q = tilt > 0 ? b : Vec3{b.x, a.y, z};
      k.tube(p, q, 0.02f, 0.02f, 4, {0.62f, 0.06f, 0.05f, 1});
    }
  k.box({-0.08f, 0.7f, 0}, {0.26f, 0.04f, 0.08f}, kDark);
  for (float x : {-0.2f, 0.04f}) k.box({x, 0.66f, 0}, {0.04f, 0.08f, 0.08f}, kDark);
  // Starts 0.02 below the body's top, so that the tilted end leaves no gap.
  k.tube({0.17f, 0.6f, 0}, {0.24f, 0.74f, 0}, 0.045f, 0.04f, 6, {0.85f, 0.75f, 0.2f, 1});
  return m;
}

Mesh bikeToken() {
  Mesh m;
  ModelKit k(m);
  const Color purple{0.6f, 0.2f, 0.9f, 1};
  // The tyres' lowest point is 0.6 - 0.26 - 0.07 = 0.27, so the token hovers above the road.
  for (float z : {-0.55f, 0.55f}) k.torus({0, 0.6f, z}, Vec3::right(), 0.26f, 0.07f, 12, 4, kDark);
  k.taperedBox({0, 0.95f, 0.05f}, {0.3f, 0.35f, 1.0f}, 0.7f, 0.8f, 0, purple);
  k.box({0, 1.2f, -0.25f}, {0.26f, 0.08f, 0.45f}, kDark);
  k.tube({-0.3f, 1.25f, 0.45f}, {0.3f, 1.25f, 0.45f}, 0.03f, 0.03f, 4, kWhite);
  return m;
}

}  // namespace content::props
