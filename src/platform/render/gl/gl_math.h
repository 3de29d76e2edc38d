#pragma once
// Column-major 4x4 matrices for the GL backend, in the world's left-handed convention: the view
// space looks along +z with +y up, and the projection maps it to GL's clip space without a
// mirror, so a front face (cross(b - a, c - a) along its outward normal) is clockwise on screen.

#include <array>

#include "platform/core/math.h"
#include "platform/render/bounds.h"

namespace platform::gl {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  const float* data() const { return m.data(); }

  static Mat4 identity() { return {}; }
  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
  // Vertical field of view in degrees; depth maps near..far to -1..1.
  static Mat4 perspective(float fovDegrees, float aspect, float nearClip, float farClip);
  // World to view space of an eye at `position` turned by `rotation`.
  static Mat4 view(Vec3 position, Quat rotation);

  Mat4 operator*(const Mat4& o) const;
  Vec3 transformPoint(Vec3 p) const;
  Vec3 transformDirection(Vec3 d) const;
};

// The six planes of a view-projection, for culling boxes.
class Frustum {
 public:
  explicit Frustum(const Mat4& viewProjection);
  // False only when the box lies wholly outside one plane.
  bool intersects(const Bounds& box) const;

 private:
  struct Plane {
    Vec3 n;
    float d;
  };
  std::array<Plane, 6> planes_;
};

}  // namespace platform::gl
