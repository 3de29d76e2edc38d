// WorldState's ray queries: the nearest accepted collider along a ray, through Bullet's broadphase
// and the static mesh index.

#include "platform/physics/detail/world_state.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"

namespace platform::detail {

namespace {
// Bullet casts rays at convex shapes iteratively, with an error that grows with the shape's size
// (millimetres on a kilometre box). Boxes and spheres get an exact test instead. Returns false
// on a miss or when the ray starts inside (a ray does not hit what it starts in).
bool exactRay(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
              const btVector3& to, btScalar& fraction, btVector3& normal) {
  btTransform inv = pose.inverse();
  btVector3 o = inv * from;
  btVector3 d = inv.getBasis() * (to - from);
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (std::fabs(o[i]) > h[i]) return false;
        continue;
      }
      btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      if (t1 > tmin) {
        tmin = t1;
        axis = i;
      }
      tmax = std::min(tmax, t2);
    }
    if (axis < 0 || tmin > tmax || tmin < 0 || tmin > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    fraction = tmin;
    normal = pose.getBasis() * n;
    return true;
  }
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
    btScalar a = d.dot(d), b = 2 * o.dot(d), c = o.dot(o) - r * r;
    btScalar disc = b * b - 4 * a * c;
    if (a <= 0 || c < 0 || disc < 0) return false;
    btScalar t = (-b - std::sqrt(disc)) / (2 * a);
    if (t < 0 || t > 1) return false;
    fraction = t;
    normal = pose.getBasis() * (o + d * t).normalized();
    return true;
  }
  return false;
}

bool isExactShape(const btCollisionShape* s) {
  return s->getShapeType() == BOX_SHAPE_PROXYTYPE || s->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

// Walks the objects whose bounds the ray crosses and tests each collider's own shape.
struct RayCallback : btCollisionWorld::RayResultCallback, btBroadphaseRayCallback {
  const WorldState& state;
  uint32_t mask;
  bool triggers;
  const BodyEntry* ignore;
  btTransform from, to;
  Collider* current = nullptr;
  Collider* collider = nullptr;
  btVector3 normal;

  RayCallback(const WorldState& s, uint32_t m, bool t, const BodyEntry* i, btVector3 f, btVector3 e)
      : state(s), mask(m), triggers(t), ignore(i) {
    from.setIdentity();
    from.setOrigin(f);
    to.setIdentity();
    to.setOrigin(e);
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btVector3 dir = (e - f).normalized();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(e - f);
  }
  bool accepts(const Collider& c) const {
    if (c.isTrigger() && !triggers) return false;
    int layer = c.layer();
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* px = static_cast<const Proxy*>(object->getUserPointer());
    if (!px) return true;
    if (px->collider) {
      // Static meshes are tested through the index.
      if (px->collider->indexed) return true;
      if (ignore && px->collider->attached == ignore) return true;
      test(object, object->getCollisionShape(), object->getWorldTransform(),
           px->collider->collider);
      return true;
    }
    if (px->body == ignore || !px->body->compound) return true;
    const btCompoundShape& compound = *px->body->compound;
    const auto& kids = px->body->children;
    for (int i = 0; i < compound.getNumChildShapes() && i < static_cast<int>(kids.size()); ++i)
      test(object, compound.getChildShape(i),
           object->getWorldTransform() * compound.getChildTransform(i), kids[i]->collider);
    return true;
  }
  void test(btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose,
            Collider* c) {
    if (!accepts(*c)) return;
    if (isExactShape(shape)) {
      btScalar fraction;
      btVector3 n;
      if (exactRay(*shape, pose, from.getOrigin(), to.getOrigin(), fraction, n) &&
          fraction < m_closestHitFraction) {
        collider = c;
        m_closestHitFraction = fraction;
        m_collisionObject = object;
        normal = n;
      }
      return;
    }
    current = c;
    btCollisionWorld::rayTestSingle(from, to, object, shape, pose, *this);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    collider = current;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// Bullet's triangle test for triangles from the index, reporting into the query's result.
struct TriangleRay : btTriangleRaycastCallback {
  RayCallback& result;
  Collider* collider = nullptr;
  const btCollisionObject* object = nullptr;

  TriangleRay(const btVector3& from, const btVector3& to, RayCallback& r)
      : btTriangleRaycastCallback(from, to, r.m_flags), result(r) {
    m_hitFraction = r.m_closestHitFraction;
  }
  btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override {
    result.collider = collider;
    result.m_closestHitFraction = fraction;
    result.m_collisionObject = object;
    result.normal = normal;
    return fraction;
  }
};

constexpr float kFarthestRay = 1e4f;
constexpr float kEndTolerance = 1e-4f;
// Rounding between our unit plane and Bullet's own cross product, at kilometre coordinates.
constexpr btScalar kPlaneTolerance = 1e-3f;
constexpr btScalar kFractionTolerance = 1e-5f;
}  // namespace

RayTargets& WorldState::rayCandidates() {
  if (!rayTargets.stale()) return rayTargets;
  rayTargets.clear();
  for (BodyEntry* b : simulated)
    if (b->inWorld) rayTargets.addMoving(*b->body);
  for (auto& e : colliders) {
    if (!e->object || e->indexed) continue;
    if (e->collider->isTrigger())
      rayTargets.addTrigger(*e->object, e->attached != nullptr);
    else if (e->attached)
      rayTargets.addMoving(*e->object);
    else
      rayTargets.addSolid(*e->object);
  }
  rayTargets.finish();
  return rayTargets;
}

bool WorldState::rayTest(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                         uint32_t mask, bool hitTriggers, const BodyEntry* ignore) {
  Vec3 dir = direction.normalized();
  if (dir == Vec3{} || !(maxDistance >= 0)) return false;
  float length = std::min(maxDistance, kFarthestRay);
  // Cast a little past the end so a surface exactly at maxDistance is found.
  float cast = length + std::max(10 * kEndTolerance, length * 1e-5f);
  btVector3 from = toBt(origin), to = toBt(origin + dir * cast);
  StaticMeshIndex& index = staticIndex();
  RayCallback cb(*this, mask, hitTriggers, ignore, from, to);
  RayTargets& targets = rayCandidates();
  auto test = [&](btCollisionObject* object) { cb.process(object->getBroadphaseHandle()); };
  targets.solids(from, cb, test);
  if (!index.empty()) {
    const auto& meshes = index.meshes();
    meshAccepted.resize(meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i)
      meshAccepted[i] = cb.accepts(*meshes[i].entry->collider);
    TriangleRay triangles(from, to, cb);
    index.alongSegment(from, to, [&](const StaticMeshIndex::Triangle& t) {
      // Both ends clearly on one side of the plane: Bullet's test would stop at the same check.
      const btScalar a = from.dot(t.normal) - t.plane, b = to.dot(t.normal) - t.plane;
      if ((a > kPlaneTolerance && b > kPlaneTolerance) ||
          (a < -kPlaneTolerance && b < -kPlaneTolerance) || !meshAccepted[t.mesh])
        return triangles.m_hitFraction;
      // A clean crossing beyond the nearest hit so far, or outside the triangle's bounds, misses
      // it (Bullet's edge tolerance is a ten-thousandth of the triangle's size).
      if ((a > kPlaneTolerance && b < -kPlaneTolerance) ||
          (a < -kPlaneTolerance && b > kPlaneTolerance)) {
        const btScalar f = a / (a - b);
        if (f > triangles.m_hitFraction + kFractionTolerance) return triangles.m_hitFraction;
        const btVector3 p = from.lerp(to, f);
        const btVector3 size = t.hi - t.lo;
        const btScalar slack = kPlaneTolerance + 1e-3f * size[size.maxAxis()];
        if (p.x() < t.lo.x() - slack || p.y() < t.lo.y() - slack || p.z() < t.lo.z() - slack ||
            p.x() > t.hi.x() + slack || p.y() > t.hi.y() + slack || p.z() > t.hi.z() + slack)
          return triangles.m_hitFraction;
      }
      triangles.collider = meshes[t.mesh].entry->collider;
      triangles.object = meshes[t.mesh].object;
      const btVector3* corner = index.corners(t);
      btVector3 v[3] = {corner[0], corner[1], corner[2]};
      triangles.processTriangle(v, 0, t.index);
      return triangles.m_hitFraction;
    });
  }
  // Last, and only when wanted: at the same distance as a solid surface a trigger does not hide it.
  if (hitTriggers) targets.triggers(from, cb, test);
  if (!cb.collider) return false;
  float distance = cb.m_closestHitFraction * cast;
  if (distance > length + kEndTolerance) return false;
  Collider* c = cb.collider;
  hit.collider = c;
  hit.object = &c->gameObject();
  hit.topObject = &c->transform().root().gameObject();
  BodyEntry* body = bodyFor(*c);
  hit.rigidbody = body ? body->rb : nullptr;
  hit.distance = std::min(distance, length);
  hit.point = origin + dir * hit.distance;
  hit.normal = toVec(cb.normal).normalized();
  return true;
}

}  // namespace platform::detail
