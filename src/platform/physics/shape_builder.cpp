/*
 * Turns a collider description and its object's scale into a Bullet shape and a volume. The scale
 * is baked into the dimensions or vertices, so the shape needs no scaling of its own. A
 * description that yields nothing usable leaves the shape unset, which callers have to check for.
 * A triangle mesh also hands back the vertex storage its shape reads from.
 */
#include "platform/physics/detail/shape_builder.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/detail/world_state.h"

namespace platform::detail {

namespace {
constexpr float kMinExtent = 1e-4f;
constexpr float kHullMargin = 0.01f;

Vec3 absScale(Vec3 s) {
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// A cheap upper estimate for a hull, since its bounding box is never smaller: a tetrahedron on
// three perpendicular edges fills a sixth of its box.
float aabbVolume(const btCollisionShape& s) {
  btVector3 lo, hi;
  s.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 d = hi - lo;
  return std::max(d.x() * d.y() * d.z(), 0.0f);
}
}  // namespace

BuiltShape buildShape(const ColliderShape& desc, Vec3 scale, bool concaveAllowed) {
  BuiltShape out;
  Vec3 s = absScale(scale);
  switch (desc.kind) {
    case ColliderShape::Kind::None:
      break;
    case ColliderShape::Kind::Box: {
      Vec3 half = platform::scale(absScale(desc.size), s) * 0.5f;
      // A flat box keeps some thickness: size (2, 1, 0) at scale (1, -2, 1) gives half extents (1,
      // 1, 0.0001).
      half = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent),
              std::max(half.z, kMinExtent)};
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // Faces and edges for the face clipping against triangle meshes (see WorldState).
      box->initializePolyhedralFeatures();
      out.shape = std::move(box);
      out.volume = 8 * half.x * half.y * half.z;
      break;
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) becomes
      // 1.5.
      float r = std::max(std::fabs(desc.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
      out.shape = std::make_unique<btSphereShape>(r);
      out.volume = 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case ColliderShape::Kind::Capsule: {
      float axisScale[3] = {s.x, s.y, s.z};
      int axis = std::clamp(desc.axis, 0, 2);
      float across = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, axisScale[i]);
      float r = std::max(std::fabs(desc.radius) * across, kMinExtent);
      float total = std::fabs(desc.height) * axisScale[axis];
      // The height includes both caps: height 2 with radius 0.5 leaves a cylinder of 1, and a
      // height of 2r or less leaves a plain sphere.
      float cylinder = std::max(total - 2 * r, 0.0f);
      if (axis == 0)
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1)
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      out.volume = kPi * r * r * (cylinder + 4.0f / 3.0f * r);
      break;
    }
    case ColliderShape::Kind::ConvexMesh: {
      if (!desc.vertices || desc.vertices->empty()) break;
      auto hull = std::make_unique<btConvexHullShape>();
      // The signed scale is used here, so a mirrored object gets a mirrored hull. Passing false
      // puts off the bounds until recalcLocalAabb, once for all points.
      for (Vec3 v : *desc.vertices) hull->addPoint(toBt(platform::scale(v, scale)), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(kHullMargin);
      out.volume = aabbVolume(*hull);
      out.shape = std::move(hull);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!desc.vertices || !desc.indices || desc.indices->size() < 3) break;
      if (!concaveAllowed) {
        log::warn("a concave MeshCollider on a body does not collide; make it convex");
        break;
      }
      auto mesh = std::make_unique<btTriangleMesh>(true, false);
      const auto& v = *desc.vertices;
      const auto& idx = *desc.indices;
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        // A triangle naming a missing vertex is dropped; if none remain, no shape is made.
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        mesh->addTriangle(toBt(platform::scale(v[idx[i]], scale)),
                          toBt(platform::scale(v[idx[i + 1]], scale)),
                          toBt(platform::scale(v[idx[i + 2]], scale)));
      }
      if (mesh->getNumTriangles() == 0) break;
      out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      // The shape holds only a pointer to the mesh, so the mesh has to live as long as the shape
      // does.
      out.mesh = std::move(mesh);
      break;
    }
  }
  return out;
}

}  // namespace platform::detail
