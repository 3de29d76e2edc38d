#pragma once
// A grid over the triangles of the static concave meshes (road, barriers, ground), seen from
// above. Ray queries and the fast-body sweeps take their candidate triangles from it instead of
// walking each mesh's tree: a short ray or sweep touches one or a few cells, where the trees cost
// a walk per mesh whether the ray comes near its triangles or not. The exact per-triangle tests
// stay Bullet's. Cells are columns, so tall stacked geometry only makes cells fuller.

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::detail {

struct ColliderEntry;

class StaticMeshIndex {
 public:
  struct Mesh {
    ColliderEntry* entry = nullptr;
    const btCollisionObject* object = nullptr;
    btScalar margin = 0;
  };
  // What the cheap tests read, in one cache line; the corners are kept apart.
  struct alignas(64) Triangle {
    btVector3 normal;    // unit, or zero for a triangle without area
    btVector3 lo, hi;    // bounds
    btScalar plane = 0;  // normal · any corner
    uint32_t mesh = 0;
    int index = 0;  // within its mesh
  };

  void clear();
  // The triangles of a static mesh shape at the object's pose.
  void add(ColliderEntry& entry, const btCollisionObject& object,
           const btBvhTriangleMeshShape& shape);
  void build();
  bool empty() const { return triangles_.empty(); }
  const std::vector<Mesh>& meshes() const { return meshes_; }
  // The three corners, in world space.
  const btVector3* corners(const Triangle& t) const {
    return &corners_[3 * static_cast<size_t>(&t - triangles_.data())];
  }

  // Calls visit(triangle) once for each triangle in the cells the segment crosses, nearest cells
  // first. visit returns the fraction of the segment that still matters (the nearest hit so
  // far); cells beyond it are not visited.
  template <class Visit>
  void alongSegment(const btVector3& from, const btVector3& to, Visit&& visit);
  // Calls visit(triangle) once for each triangle in the cells under the box.
  template <class Visit>
  void inBox(const btVector3& lo, const btVector3& hi, Visit&& visit);

 private:
  std::vector<Mesh> meshes_;
  std::vector<Triangle> triangles_;
  std::vector<btVector3> corners_;   // three per triangle
  std::vector<uint32_t> cellStart_;  // per cell, into refs_; one past the end last
  std::vector<uint32_t> refs_;
  std::vector<uint32_t> seen_;  // per triangle, the query that last visited it
  uint32_t query_ = 0;
  btScalar minX_ = 0, minZ_ = 0, cell_ = 1, inv_ = 1;
  int nx_ = 0, nz_ = 0;

  uint32_t nextQuery();
};

inline uint32_t StaticMeshIndex::nextQuery() {
  if (++query_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    query_ = 1;
  }
  return query_;
}

template <class Visit>
void StaticMeshIndex::alongSegment(const btVector3& from, const btVector3& to, Visit&& visit) {
  if (triangles_.empty()) return;
  const btScalar dx = to.x() - from.x(), dz = to.z() - from.z();
  // A segment with a NaN or infinite end meets nothing (and must not reach the int casts).
  if (!std::isfinite(dx) || !std::isfinite(dz)) return;
  // The part of the segment over the grid.
  btScalar t0 = 0, t1 = 1;
  auto clip = [&](btScalar o, btScalar d, btScalar lo, btScalar hi) {
    if (d == 0) return o >= lo && o <= hi;
    btScalar a = (lo - o) / d, b = (hi - o) / d;
    if (a > b) std::swap(a, b);
    t0 = std::fmax(t0, a);
    t1 = std::fmin(t1, b);
    return t0 <= t1;
  };
  if (!clip(from.x(), dx, minX_, minX_ + cell_ * nx_) ||
      !clip(from.z(), dz, minZ_, minZ_ + cell_ * nz_))
    return;
  const uint32_t q = nextQuery();
  auto cellOf = [&](btScalar o, btScalar d, btScalar min, int n) {
    int i = static_cast<int>(std::floor((o + d * t0 - min) * inv_));
    return std::clamp(i, 0, n - 1);
  };
  int x = cellOf(from.x(), dx, minX_, nx_), z = cellOf(from.z(), dz, minZ_, nz_);
  const int stepX = dx > 0 ? 1 : -1, stepZ = dz > 0 ? 1 : -1;
  const btScalar big = BT_LARGE_FLOAT;
  const btScalar deltaX = dx != 0 ? cell_ / std::fabs(dx) : big;
  const btScalar deltaZ = dz != 0 ? cell_ / std::fabs(dz) : big;
  btScalar nextX = dx > 0   ? (minX_ + cell_ * (x + 1) - from.x()) / dx
                   : dx < 0 ? (minX_ + cell_ * x - from.x()) / dx
                            : big;
  btScalar nextZ = dz > 0   ? (minZ_ + cell_ * (z + 1) - from.z()) / dz
                   : dz < 0 ? (minZ_ + cell_ * z - from.z()) / dz
                            : big;
  btScalar limit = 1;
  for (;;) {
    const size_t c = static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x);
    for (uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) {
      const uint32_t t = refs_[i];
      if (seen_[t] == q) continue;
      seen_[t] = q;
      limit = visit(triangles_[t]);
    }
    const btScalar exit = std::fmin(std::fmin(nextX, nextZ), t1);
    // Every triangle not yet seen is met, if at all, in a later cell: beyond `exit`.
    if (limit <= exit || exit >= t1) return;
    if (nextX < nextZ) {
      x += stepX;
      nextX += deltaX;
      if (x < 0 || x >= nx_) return;
    } else {
      z += stepZ;
      nextZ += deltaZ;
      if (z < 0 || z >= nz_) return;
    }
  }
}

template <class Visit>
void StaticMeshIndex::inBox(const btVector3& lo, const btVector3& hi, Visit&& visit) {
  if (triangles_.empty()) return;
  // Clamped before the cast: a box far off the grid (or NaN) must not overflow an int.
  auto range = [&](btScalar a, btScalar b, btScalar min, int n, int& i0, int& i1) {
    const btScalar f0 = std::floor((a - min) * inv_);
    const btScalar f1 = std::floor((b - min) * inv_);
    if (!(f1 >= 0) || !(f0 < static_cast<btScalar>(n))) return false;
    i0 = f0 <= 0 ? 0 : static_cast<int>(f0);
    i1 = f1 >= static_cast<btScalar>(n - 1) ? n - 1 : static_cast<int>(f1);
    return true;
  };
  int x0, x1, z0, z1;
  if (!range(lo.x(), hi.x(), minX_, nx_, x0, x1) || !range(lo.z(), hi.z(), minZ_, nz_, z0, z1))
    return;
  const uint32_t q = nextQuery();
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const size_t c = static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x);
      for (uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) {
        const uint32_t t = refs_[i];
        if (seen_[t] == q) continue;
        seen_[t] = q;
        visit(triangles_[t]);
      }
    }
}

}  // namespace platform::detail
