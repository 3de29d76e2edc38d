#include "platform/physics/detail/contact_model.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPolyhedralContactClipping.h>

#include <cmath>

namespace platform::detail {

namespace {
// Coordinates run to a kilometre, where float rounding reaches a tenth of a millimetre: only
// clearer gaps than this are decided here, closer ones go to the full test.
constexpr btScalar kClearGap = 1e-3f;

// True when the triangle's plane or one of the box's faces separates the two by a clear gap.
// Bullet's full test tries these axes too and reports nothing when any separates, so a box
// hovering over the road, beside a barrier or above the ground costs a few dot products per
// triangle instead of a polyhedron build and seventeen projections.
bool clearlyApart(const btBoxShape& box, const btTransform& pose, const btVector3 (&v)[3],
                  const btVector3& normal) {
  const btVector3 h = box.getHalfExtentsWithMargin();
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3 axes[3] = {basis.getColumn(0), basis.getColumn(1), basis.getColumn(2)};
  auto apart = [&](const btVector3& a, btScalar reach) {
    const btScalar c = pose.getOrigin().dot(a);
    const btScalar p0 = v[0].dot(a), p1 = v[1].dot(a), p2 = v[2].dot(a);
    const btScalar lo = std::fmin(p0, std::fmin(p1, p2)), hi = std::fmax(p0, std::fmax(p1, p2));
    return c + reach < lo - kClearGap || c - reach > hi + kClearGap;
  };
  const btScalar along = h.x() * std::fabs(axes[0].dot(normal)) +
                         h.y() * std::fabs(axes[1].dot(normal)) +
                         h.z() * std::fabs(axes[2].dot(normal));
  if (apart(normal, along)) return true;
  for (int i = 0; i < 3; ++i)
    if (apart(axes[i], h[i])) return true;
  return false;
}
}  // namespace

// Box (with faces) against one mesh triangle. Runs Bullet's separating-axis test and face
// clipping, as its convex-convex algorithm does with the world's SAT switch on, but builds the
// triangle's polyhedron in place: Bullet's own build searches 1024 sizes of an inner box per
// triangle (none fits in a flat triangle) and allocates, which was most of a race's physics.
struct ContactModel::BoxTriangle : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btConvexPolyhedron triangle;
  btVertexArray worldVertices, clipped;

  BoxTriangle() {
    triangle.m_vertices.resize(3);
    triangle.m_uniqueEdges.resize(3);
    triangle.m_faces.resize(2);
    for (int f = 0; f < 2; ++f) triangle.m_faces[f].m_indices.resize(3);
    // Same winding as Bullet's triangle polyhedron: vertices (2, 0, 1), one face each way.
    const int front[3] = {0, 1, 2}, back[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
      triangle.m_faces[0].m_indices[i] = front[i];
      triangle.m_faces[1].m_indices[i] = back[i];
    }
    // The inner box the separating-axis test uses to skip axes: a flat triangle holds none, so
    // it is the centroid alone, which keeps the skip conservative.
    triangle.m_extents.setValue(0, 0, 0);
    triangle.m_radius = 0;
  }

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* box,
                                                 const btCollisionObjectWrapper* tri) override;

  void collide(const btCollisionObjectWrapper* boxWrap, const btCollisionObjectWrapper* triWrap,
               btPersistentManifold* manifold, btManifoldResult& out) {
    out.setPersistentManifold(manifold);
    const auto& box = static_cast<const btBoxShape&>(*boxWrap->getCollisionShape());
    const auto& tri = static_cast<const btTriangleShape&>(*triWrap->getCollisionShape());
    const btTransform& ta = boxWrap->getWorldTransform();
    const btTransform& tb = triWrap->getWorldTransform();
    const btVector3 v[3] = {tb * tri.m_vertices1[0], tb * tri.m_vertices1[1],
                            tb * tri.m_vertices1[2]};
    btVector3 normal = (v[1] - v[0]).cross(v[2] - v[0]);
    // A triangle without area has no face to clip against; its neighbours carry the surface.
    if (normal.length2() < SIMD_EPSILON * SIMD_EPSILON) return;
    normal.normalize();
    if (clearlyApart(box, ta, v, normal)) return;

    const btVector3* lv = tri.m_vertices1;
    btVector3 edges[3] = {lv[1] - lv[0], lv[2] - lv[1], lv[0] - lv[2]};
    for (btVector3& e : edges) e.normalize();
    triangle.m_vertices[0] = lv[2];
    triangle.m_vertices[1] = lv[0];
    triangle.m_vertices[2] = lv[1];
    for (int i = 0; i < 3; ++i) triangle.m_uniqueEdges[i] = edges[i];
    btVector3 n = edges[0].cross(edges[1]).normalized();
    for (int f = 0; f < 2; ++f, n = -n) {
      btFace& face = triangle.m_faces[f];
      btScalar plane = std::fmin(lv[0].dot(n), std::fmin(lv[1].dot(n), lv[2].dot(n)));
      face.m_plane[0] = n.x();
      face.m_plane[1] = n.y();
      face.m_plane[2] = n.z();
      face.m_plane[3] = -plane;
    }
    triangle.m_localCenter = (lv[0] + lv[1] + lv[2]) / btScalar(3);
    triangle.mC = triangle.m_localCenter;

    const btConvexPolyhedron& hull = *box.getConvexPolyhedron();
    btVector3 separation;
    if (!btPolyhedralContactClipping::findSeparatingAxis(hull, triangle, ta, tb, separation, out))
      return;
    const btScalar threshold = manifold->getContactBreakingThreshold();
    // The clipping works in these two buffers and leaves them resized.
    worldVertices.resize(3);
    for (int i = 0; i < 3; ++i) worldVertices[i] = v[i];
    clipped.resize(0);
    btPolyhedralContactClipping::clipFaceAgainstHull(separation, hull, ta, worldVertices, clipped,
                                                     btScalar(-1e30f) - threshold, threshold, out);
  }
};

namespace {
class BoxTriangleAlgorithm : public btCollisionAlgorithm {
 public:
  BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                       ContactModel::BoxTriangle& model)
      : btCollisionAlgorithm(ci), model_(model), manifold_(ci.m_manifold) {}

  void processCollision(const btCollisionObjectWrapper* box, const btCollisionObjectWrapper* tri,
                        const btDispatcherInfo&, btManifoldResult* out) override {
    model_.collide(box, tri, manifold_, *out);
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  // The manifold belongs to the mesh pair that made this algorithm.
  void getAllContactManifolds(btManifoldArray&) override {}

 private:
  ContactModel::BoxTriangle& model_;
  btPersistentManifold* manifold_;
};
// The dispatcher's pool hands out blocks the size of its largest built-in algorithm.
static_assert(sizeof(BoxTriangleAlgorithm) <= sizeof(btConvexConvexAlgorithm));
}  // namespace

btCollisionAlgorithm* ContactModel::BoxTriangle::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* box,
    const btCollisionObjectWrapper* tri) {
  // Only the mesh's per-triangle pairs, which share the mesh pair's manifold; a box without
  // faces gets Bullet's default.
  const auto* shape = static_cast<const btBoxShape*>(box->getCollisionShape());
  if (!ci.m_manifold || !shape->getConvexPolyhedron())
    return fallback->CreateCollisionAlgorithm(ci, box, tri);
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleAlgorithm));
  return new (memory) BoxTriangleAlgorithm(ci, *this);
}

ContactModel::ContactModel(btCollisionConfiguration& config)
    : boxTriangle_(std::make_unique<BoxTriangle>()) {
  boxTriangle_->fallback =
      config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
}

ContactModel::~ContactModel() = default;

void ContactModel::applyTo(btCollisionDispatcher& dispatcher, btDispatcherInfo& info) {
  // A box on a large triangle otherwise gets one GJK point per step, rocks on it and sinks
  // through under load; clipping the box's face against the triangle gives the full patch.
  info.m_enableSatConvex = true;
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE,
                                         boxTriangle_.get());
}

}  // namespace platform::detail
