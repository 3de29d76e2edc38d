/*
 * Appends solids to a mesh the caller provides, after whatever it already holds. Each shape writes
 * its corners through vertex(), then joins them by index through face(), which settles the winding
 * from a rough outward direction, so corners may be listed in either turn. Round shapes note the
 * vertex count before they start and count their indices from it. Flat faces get vertices of their
 * own for a hard edge, while curved sides share theirs for smooth shading.
 */
#include "content/model/model_kit.h"

#include <cmath>

namespace content {

using platform::Color;
using platform::Vec3;

namespace {

// A vector too short to have a direction gives the fallback, so a collapsed edge or face doesn't
// put NaN into the normals.
Vec3 normalOr(Vec3 v, Vec3 fallback) {
  const float l = v.magnitude();
  return l > 1e-6f ? v / l : fallback;
}

}  // namespace

// The helper must not be parallel to the axis, or the cross product vanishes: up serves until the
// axis is within about 26 degrees of vertical, then right takes over. v is already of unit length,
// as the product of two unit vectors at right angles.
void basisAround(Vec3 axis, Vec3* u, Vec3* v) {
  const Vec3 a = normalOr(axis, Vec3::up());
  const Vec3 helper = std::fabs(a.y) < 0.9f ? Vec3::up() : Vec3::right();
  *u = platform::cross(a, helper).normalized();
  *v = platform::cross(a, *u);
}

// The arrays run in step, one normal, one colour and one uv pair per position, so each vertex must
// extend them all.
uint32_t ModelKit::vertex(Vec3 p, Vec3 n, Color c) {
  mesh_.vertices.push_back(p);
  mesh_.normals.push_back(n);
  mesh_.colors.push_back(c);
  mesh_.uvs.push_back(0);
  mesh_.uvs.push_back(0);
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

// Only the sign of the dot product counts, so `outward` needn't be exact or of unit length.
void ModelKit::face(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  const auto& p = mesh_.vertices;
  if (platform::dot(platform::cross(p[b] - p[a], p[c] - p[a]), outward) < 0) std::swap(b, c);
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

void ModelKit::block(const std::array<Vec3, 8>& c, Color color) {
  Vec3 centre{};
  for (const Vec3& p : c) centre += p;
  centre = centre / 8.0f;
  const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (const auto& f : faces) {
    const Vec3 a = c[f[0]], b = c[f[1]], d = c[f[2]], e = c[f[3]];
    // The diagonals still give a normal when one edge of the quad has shrunk to a point. Its sign
    // depends on the corner order, so it is flipped to point away from the block's centre.
    Vec3 n = platform::cross(d - a, e - b);
    const Vec3 mid = (a + b + d + e) / 4.0f;
    if (platform::dot(n, mid - centre) < 0) n = -n;
    n = normalOr(n, normalOr(mid - centre, Vec3::up()));
    uint32_t i0 = vertex(a, n, color), i1 = vertex(b, n, color), i2 = vertex(d, n, color),
             i3 = vertex(e, n, color);
    face(i0, i1, i2, n);
    face(i0, i2, i3, n);
  }
}

void ModelKit::box(Vec3 centre, Vec3 size, Color color) {
  taperedBox(centre, size, 1, 1, 0, color);
}

void ModelKit::taperedBox(Vec3 centre, Vec3 size, float topScaleX, float topScaleZ, float topShiftZ,
                          Color color) {
  const Vec3 h = size * 0.5f;
  const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
  std::array<Vec3, 8> c;
  // The scale works about the centre line and the shift is a length: depth 2 with scale 0.5 and
  // shift 0.1 puts the top from z -0.4 to 0.6.
  for (int i = 0; i < 4; ++i) {
    c[i] = centre + Vec3{sx[i] * h.x, -h.y, sz[i] * h.z};
    c[i + 4] = centre + Vec3{sx[i] * h.x * topScaleX, h.y, sz[i] * h.z * topScaleZ + topShiftZ};
  }
  block(c, color);
}

void ModelKit::tube(Vec3 a, Vec3 b, float ra, float rb, int sides, Color color) {
  const Vec3 axis = normalOr(b - a, Vec3::up());
  Vec3 u, v;
  basisAround(axis, &u, &v);
  const float length = (b - a).magnitude();
  // The side's normal leans toward the narrow end by the slope of the side.
  const float slope = length > 1e-6f ? (ra - rb) / length : 0;
  const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
  // Vertices go in pairs, a's end then b's, hence the steps of 2 below. With ra 1, rb 0 and length
  // 1 the slope is 1 and the normals tilt 45 degrees towards b.
  for (int s = 0; s < sides; ++s) {
    const float t = 2 * platform::kPi * s / sides;
    const Vec3 radial = u * std::cos(t) + v * std::sin(t);
    const Vec3 n = normalOr(radial + axis * slope, radial);
    vertex(a + radial * ra, n, color);
    vertex(b + radial * rb, n, color);
  }
  for (int s = 0; s < sides; ++s) {
    const uint32_t i = first + 2 * s, j = first + 2 * ((s + 1) % sides);
    const Vec3 out = mesh_.normals[i] + mesh_.normals[j];
    // A pointed end leaves one triangle of the quad.
    if (ra > 0) face(i, j, j + 1, out);
    if (rb > 0) face(i, j + 1, i + 1, out);
  }
  // Caps, flat.
  for (auto [centre, r, n] : {std::tuple{a, ra, -axis}, std::tuple{b, rb, axis}}) {
    if (r <= 0) continue;
    // The cap repeats the rim with the axis as normal; sharing the side's vertices would shade the
    // edge round.
    const uint32_t mid = vertex(centre, n, color);
    const uint32_t rim = static_cast<uint32_t>(mesh_.vertices.size());
    for (int s = 0; s < sides; ++s) {
      const float t = 2 * platform::kPi * s / sides;
      vertex(centre + (u * std::cos(t) + v * std::sin(t)) * r, n, color);
    }
    for (int s = 0; s < sides; ++s) face(mid, rim + s, rim + (s + 1) % sides, n);
  }
}

void ModelKit::ellipsoid(Vec3 centre, Vec3 radii, int rings, int sides, Color color) {
  const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
  for (int r = 0; r <= rings; ++r) {
    const float phi = platform::kPi * r / rings;
    for (int s = 0; s < sides; ++s) {
      const float t = 2 * platform::kPi * s / sides;
      const Vec3 unit{std::sin(phi) * std::cos(t), std::cos(phi), std::sin(phi) * std::sin(t)};
      const Vec3 p{unit.x * radii.x, unit.y * radii.y, unit.z * radii.z};
      // Dividing by the radii again keeps the normal square to a stretched surface. No radius may
      // be zero.
      const Vec3 n = normalOr({unit.x / radii.x, unit.y / radii.y, unit.z / radii.z}, unit);
      vertex(centre + p, n, color);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      const uint32_t a = first + r * sides + s, b = first + r * sides + (s + 1) % sides;
      const uint32_t c = a + sides, d = b + sides;
      const Vec3 out = mesh_.vertices[a] + mesh_.vertices[d] - centre * 2;
      // In the first and last rows one side of the quad lies on a pole, so only the triangle with
      // area is kept.
      if (r > 0) face(a, b, d, out);
      if (r < rings - 1) face(a, d, c, out);
    }
}

void ModelKit::torus(Vec3 centre, Vec3 axis, float major, float minor, int segments, int sides,
                     Color color) {
  Vec3 u, v;
  const Vec3 a = normalOr(axis, Vec3::right());
  basisAround(a, &u, &v);
  const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
  for (int i = 0; i < segments; ++i) {
    const float t = 2 * platform::kPi * i / segments;
    const Vec3 out = u * std::cos(t) + v * std::sin(t);
    for (int j = 0; j < sides; ++j) {
      const float s = 2 * platform::kPi * j / sides;
      const Vec3 n = out * std::cos(s) + a * std::sin(s);
      vertex(centre + out * major + n * minor, n, color);
    }
  }
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const uint32_t p = first + i * sides + j, q = first + i * sides + (j + 1) % sides;
      // The modulo joins the last segment and the last side to the first, so no seam vertices are
      // needed.
      const uint32_t r = first + ((i + 1) % segments) * sides + j,
                     s = first + ((i + 1) % segments) * sides + (j + 1) % sides;
      const Vec3 out = mesh_.normals[p] + mesh_.normals[s];
      face(p, r, s, out);
      face(p, s, q, out);
    }
}

void ModelKit::panel(const std::array<Vec3, 4>& c, Color color) {
  const Vec3 n = normalOr(platform::cross(c[2] - c[0], c[3] - c[1]), Vec3::up());
  // Each side has its own four vertices, because the two need opposite normals.
  for (const Vec3 side : {n, -n}) {
    const uint32_t a = vertex(c[0], side, color), b = vertex(c[1], side, color),
                   d = vertex(c[2], side, color), e = vertex(c[3], side, color);
    face(a, b, d, side);
    face(a, d, e, side);
  }
}

}  // namespace content
