#pragma once
// An axis-aligned box, for culling and overlap tests.

#include "platform/core/math.h"

namespace platform {

struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size along each axis

  static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool contains(Vec3 p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  bool intersects(const Bounds& o) const {
    Vec3 d = center - o.center, r = extents + o.extents;
    return std::fabs(d.x) <= r.x && std::fabs(d.y) <= r.y && std::fabs(d.z) <= r.z;
  }
  constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace platform
