/*
 * Builds the model, view and projection matrices for the GL passes and the planes that cull boxes
 * against them. Points are column vectors, so in a product the right-hand matrix acts first:
 * projection * view takes a world point to clip space, and a Frustum made from that product tests
 * world-space boxes.
 */
#include "platform/render/gl/gl_math.h"

#include <cmath>

namespace platform::gl {

Mat4 Mat4::trs(Vec3 position, Quat rotation, Vec3 scale) {
  // Starts as the identity, so the bottom row stays 0, 0, 0, 1 and only the upper three rows need
  // filling.
  Mat4 r;
  const Vec3 axes[3] = {rotation * Vec3::right() * scale.x, rotation * Vec3::up() * scale.y,
                        rotation * Vec3::forward() * scale.z};
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = axes[c].x;
    r.at(1, c) = axes[c].y;
    r.at(2, c) = axes[c].z;
  }
  r.at(0, 3) = position.x;
  r.at(1, 3) = position.y;
  r.at(2, 3) = position.z;
  return r;
}

Mat4 Mat4::perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
  Mat4 p;
  const float f = 1.0f / std::tan(fovDegrees * 0.5f * kDegToRad);
  // Clears the identity's diagonal: a 1 left at (3, 3) would add to w and spoil the divide by
  // depth.
  p.m.fill(0);
  p.at(0, 0) = f / aspect;
  p.at(1, 1) = f;
  p.at(2, 2) = (farClip + nearClip) / (farClip - nearClip);
  // With near 1 and far 3 the depth row is 2z - 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3
  // = 1.
  p.at(2, 3) = -2.0f * farClip * nearClip / (farClip - nearClip);
  p.at(3, 2) = 1.0f;  // w = view-space z: the view looks along +z
  return p;
}

Mat4 Mat4::view(Vec3 position, Quat rotation) {
  Mat4 v;
  const Quat inv = rotation.inverse();
  const Vec3 cols[3] = {inv * Vec3::right(), inv * Vec3::up(), inv * Vec3::forward()};
  for (int c = 0; c < 3; ++c) {
    v.at(0, c) = cols[c].x;
    v.at(1, c) = cols[c].y;
    v.at(2, c) = cols[c].z;
  }
  // The eye's position must be turned as well, because the rotation acts before this translation
  // is added.
  const Vec3 t = inv * (-position);
  v.at(0, 3) = t.x;
  v.at(1, 3) = t.y;
  v.at(2, 3) = t.z;
  return v;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

// Leaves out the bottom row and does no divide by w, so it suits trs and view matrices, not a
// projection.
Vec3 Mat4::transformPoint(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::transformDirection(Vec3 d) const {
  return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
          at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
          at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

Frustum::Frustum(const Mat4& vp) {
  // Rows of the clip matrix combined (Gribb and Hartmann): w +/- x, y, z >= 0 inside.
  auto row = [&](int r) {
    return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)};
  };
  const auto w = row(3);
  int i = 0;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      const auto a = row(axis);
      Vec3 n{w[0] + sign * a[0], w[1] + sign * a[1], w[2] + sign * a[2]};
      float d = w[3] + sign * a[3];
      const float len = n.magnitude();
      // Dividing n and d by the same length keeps the plane where it was and makes d a distance. A
      // zero normal is left as it is.
      if (len > 0) {
        n = n / len;
        d /= len;
      }
      planes_[i++] = {n, d};
    }
}

bool Frustum::intersects(const Bounds& box) const {
  for (const Plane& p : planes_) {
    // The box's corner furthest along the plane's normal.
    const float reach = std::fabs(p.n.x) * box.extents.x + std::fabs(p.n.y) * box.extents.y +
                        std::fabs(p.n.z) * box.extents.z;
    // For normal (1, 0, 0) and d = 0, a box centred at x = -3 with extent 2 gives -1 and is
    // culled; one centred at -1 gives 1 and stays. A box near a frustum corner can pass all six
    // tests while lying outside, which costs a draw but loses nothing visible.
    if (dot(p.n, box.center) + p.d + reach < 0) return false;
  }
  return true;
}

}  // namespace platform::gl
