/*
 * Collects mesh triangles in world space and sorts them into a flat grid over x and z, so that a
 * place on the map leads to the few triangles near it. The order is clear, add for each mesh, then
 * build, which lays the grid over everything collected. Poses are baked in by add, so a mesh that
 * moves afterwards needs the whole sequence again.
 */
#include "platform/physics/detail/static_mesh_index.h"

#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

namespace platform::detail {

namespace {
// Cells of 4 m hold a few road and barrier triangles each and put a wheel's ray in one cell; a
// very large world gets larger cells rather than an unbounded table.
constexpr btScalar kCell = 4;
constexpr double kMaxCells = 1 << 20;
// Triangles go into every cell their bounds touch, widened so rounding at a cell edge cannot
// leave a triangle out of the cell a ray or sweep meets it in.
constexpr btScalar kPad = 1e-3f;

struct Collect : btInternalTriangleIndexCallback {
  std::vector<StaticMeshIndex::Triangle>& out;
  std::vector<btVector3>& corners;
  const btTransform& pose;
  uint32_t mesh;
  Collect(std::vector<StaticMeshIndex::Triangle>& o, std::vector<btVector3>& c,
          const btTransform& p, uint32_t m)
      : out(o), corners(c), pose(p), mesh(m) {}
  void internalProcessTriangleIndex(btVector3* local, int, int index) override {
    const btVector3 v[3] = {pose * local[0], pose * local[1], pose * local[2]};
    StaticMeshIndex::Triangle t;
    const btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
    // A triangle without area keeps a zero normal, and so a zero plane, instead of dividing by
    // zero.
    t.normal = n.length2() > 0 ? n.normalized() : btVector3(0, 0, 0);
    t.plane = v[0].dot(t.normal);
    t.lo = t.hi = v[0];
    for (int i = 1; i < 3; ++i) {
      t.lo.setMin(v[i]);
      t.hi.setMax(v[i]);
    }
    t.mesh = mesh;
    t.index = index;
    out.push_back(t);
    // Corners run parallel to the triangles: triangle i owns corners 3i to 3i + 2.
    corners.insert(corners.end(), v, v + 3);
  }
};
}  // namespace

void StaticMeshIndex::clear() {
  meshes_.clear();
  triangles_.clear();
  corners_.clear();
  cellStart_.clear();
  refs_.clear();
  seen_.clear();
  nx_ = nz_ = 0;
}

void StaticMeshIndex::add(ColliderEntry& entry, const btCollisionObject& object,
                          const btBvhTriangleMeshShape& shape) {
  const uint32_t id = static_cast<uint32_t>(meshes_.size());
  // Only pointers are kept, so the entry and the object must outlive their place in the index. The
  // position in this list is the mesh id its triangles carry.
  meshes_.push_back({&entry, &object, shape.getMargin()});
  Collect collect(triangles_, corners_, object.getWorldTransform(), id);
  const btVector3 big(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  shape.getMeshInterface()->InternalProcessAllTriangles(&collect, -big, big);
}

void StaticMeshIndex::build() {
  cellStart_.clear();
  refs_.clear();
  seen_.assign(triangles_.size(), 0u);
  query_ = 0;
  nx_ = nz_ = 0;
  if (triangles_.empty()) return;
  btScalar x0 = BT_LARGE_FLOAT, z0 = BT_LARGE_FLOAT, x1 = -BT_LARGE_FLOAT, z1 = -BT_LARGE_FLOAT;
  for (const Triangle& t : triangles_) {
    x0 = std::fmin(x0, t.lo.x());
    x1 = std::fmax(x1, t.hi.x());
    z0 = std::fmin(z0, t.lo.z());
    z1 = std::fmax(z1, t.hi.z());
  }
  // Twice the pad keeps the widened bounds of the outermost triangles inside the grid and gives
  // even a flat extent some width.
  x0 -= 2 * kPad;
  z0 -= 2 * kPad;
  x1 += 2 * kPad;
  z1 += 2 * kPad;
  const double area = static_cast<double>(x1 - x0) * static_cast<double>(z1 - z0);
  // A 1 km square keeps 4 m cells; a 10 km square needs sqrt(1e8 / 2^20), about 9.8 m.
  cell_ = std::fmax(kCell, static_cast<btScalar>(std::sqrt(area / kMaxCells)));
  inv_ = 1 / cell_;
  minX_ = x0;
  minZ_ = z0;
  nx_ = std::max(1, static_cast<int>(std::ceil((x1 - x0) * inv_)));
  nz_ = std::max(1, static_cast<int>(std::ceil((z1 - z0) * inv_)));

  auto cells = [&](const Triangle& t, int& cx0, int& cx1, int& cz0, int& cz1) {
    auto cell = [&](btScalar v, btScalar min, int n) {
      return std::clamp(static_cast<int>(std::floor((v - min) * inv_)), 0, n - 1);
    };
    cx0 = cell(t.lo.x() - kPad, minX_, nx_);
    cx1 = cell(t.hi.x() + kPad, minX_, nx_);
    cz0 = cell(t.lo.z() - kPad, minZ_, nz_);
    cz1 = cell(t.hi.z() + kPad, minZ_, nz_);
  };
  const size_t count = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
  cellStart_.assign(count + 1, 0u);
  int cx0, cx1, cz0, cz1;
  for (const Triangle& t : triangles_) {
    cells(t, cx0, cx1, cz0, cz1);
    for (int z = cz0; z <= cz1; ++z)
      for (int x = cx0; x <= cx1; ++x) ++cellStart_[static_cast<size_t>(z) * nx_ + x + 1];
  }
  // Counts were stored one slot late, so the running sum yields start offsets: counts 2, 0, 3
  // become 0, 2, 2, 5, and cell c owns refs from cellStart_[c] up to cellStart_[c + 1].
  for (size_t c = 0; c < count; ++c) cellStart_[c + 1] += cellStart_[c];
  refs_.resize(cellStart_[count]);
  // Write positions advance in a copy, leaving the start offsets intact.
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t i = 0; i < triangles_.size(); ++i) {
    // This must pick the same cells as the counting pass, or the writes would run into a
    // neighbour's range.
    cells(triangles_[i], cx0, cx1, cz0, cz1);
    for (int z = cz0; z <= cz1; ++z)
      for (int x = cx0; x <= cx1; ++x) refs_[fill[static_cast<size_t>(z) * nx_ + x]++] = i;
  }
}

}  // namespace platform::detail
