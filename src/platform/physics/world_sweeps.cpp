// WorldState's continuous collision: fast bodies swept along their step and put back where their
// shapes first meet static or kinematic geometry.

#include "platform/physics/detail/world_state.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace platform::detail {

namespace {
// The nearest surface a shape moving from `from` to `to` runs into, among static and kinematic
// objects it may collide with; surfaces it slides along or leaves are ignored.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const WorldState& state;
  const btCollisionObject* me;
  btVector3 motion;
  btScalar approach;  // least motion into a surface that counts

  SweepCallback(const WorldState& s, const btCollisionObject* m, const btTransform& from,
                const btTransform& to, btScalar minApproach)
      : ClosestConvexResultCallback(from.getOrigin(), to.getOrigin()),
        state(s),
        me(m),
        motion(to.getOrigin() - from.getOrigin()),
        approach(minApproach) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == me || !other->hasContactResponse()) return false;
    // Static meshes are swept through the index.
    if (auto* px = static_cast<const Proxy*>(other->getUserPointer());
        px && px->collider && px->collider->indexed)
      return false;
    if (auto* rb = btRigidBody::upcast(other); rb && !rb->isStaticOrKinematicObject()) return false;
    return state.pairAllowed(me, other);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(motion) > -approach) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};

// Bullet's per-triangle sweep, fed from the index and reporting as a mesh sweep would.
struct TriangleSweep : btTriangleConvexcastCallback {
  btCollisionWorld::ConvexResultCallback& result;
  const btCollisionObject* object = nullptr;

  TriangleSweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                btCollisionWorld::ConvexResultCallback& r)
      : btTriangleConvexcastCallback(&shape, from, to, btTransform::getIdentity(), 0), result(r) {}
  btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int part,
                     int index) override {
    if (fraction > result.m_closestHitFraction) return fraction;
    btCollisionWorld::LocalShapeInfo info{part, index};
    btCollisionWorld::LocalConvexResult r(object, &info, normal, point, fraction);
    return result.addSingleResult(r, true);
  }
};

// How far a shape reaches from its origin along a direction; a box's half extents are read once
// per sweep rather than per triangle.
struct Support {
  const btConvexShape& shape;
  const bool box;
  const btVector3 half;
  explicit Support(const btConvexShape& s)
      : shape(s),
        box(s.getShapeType() == BOX_SHAPE_PROXYTYPE),
        half(box ? static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin()
                 : btVector3(0, 0, 0)) {}
  btScalar along(const btMatrix3x3& basis, const btVector3& n) const {
    const btVector3 local = n * basis;
    if (box)
      return half.x() * std::fabs(local.x()) + half.y() * std::fabs(local.y()) +
             half.z() * std::fabs(local.z());
    return shape.localGetSupportingVertex(local).dot(local);
  }
};
}  // namespace

// Candidate triangles come from the cells under the sweep; a triangle whose plane the swept
// shape cannot reach is skipped before Bullet's iterative time of impact. A bike riding along
// the road sweeps over its triangles, parallel to them and well above; only walls and the
// surface it drops onto are cast against.
void WorldState::sweepStaticMeshes(StaticMeshIndex& index, const btConvexShape& shape,
                                   const btTransform& from, const btTransform& to,
                                   const btCollisionObject& body,
                                   btCollisionWorld::ConvexResultCallback& result) {
  if (index.empty()) return;
  const auto& meshes = index.meshes();
  meshAccepted.assign(meshes.size(), 0);
  for (size_t i = 0; i < meshes.size(); ++i)
    meshAccepted[i] =
        pairAllowed(&body, meshes[i].object) && meshes[i].object->hasContactResponse();
  // Rotation moves a point by at most the angle times its distance from the shape's origin.
  btVector3 centre;
  btScalar radius;
  shape.getBoundingSphere(centre, radius);
  const btScalar turn =
      from.getRotation().angleShortestPath(to.getRotation()) * (centre.length() + radius);
  // Room for Bullet's own tolerances and the shape's margin rounding.
  const btScalar slack = 0.01f;
  btVector3 lo, hi;
  shape.getAabb(from, lo, hi);
  const btVector3 move = to.getOrigin() - from.getOrigin();
  btVector3 boxLo = lo, boxHi = hi;
  boxLo.setMin(lo + move);
  boxHi.setMax(hi + move);
  const btVector3 pad(turn + slack, turn + slack, turn + slack);
  boxLo -= pad;
  boxHi += pad;

  const Support support(shape);
  TriangleSweep sweep(shape, from, to, result);
  index.inBox(boxLo, boxHi, [&](const StaticMeshIndex::Triangle& t) {
    if (!meshAccepted[t.mesh]) return;
    const btVector3& n = t.normal;
    if (!n.isZero()) {
      // The shape's extent along the plane normal over the motion.
      const btScalar c0 = from.getOrigin().dot(n), c1 = to.getOrigin().dot(n);
      auto reach = [&](const btVector3& dir) {
        btScalar s0 = support.along(from.getBasis(), dir), s1 = support.along(to.getBasis(), dir);
        return std::fmax(std::fmax(s0, s1), (s0 + s1 + turn) * 0.5f);
      };
      const btScalar margin = meshes[t.mesh].margin + slack;
      const btScalar ahead = reach(n);
      if (t.plane > std::fmax(c0, c1) + ahead + margin) return;
      // A box reaches as far either way, to the bit.
      const btScalar behind = support.box ? ahead : reach(-n);
      if (t.plane < std::fmin(c0, c1) - behind - margin) return;
    }
    sweep.object = meshes[t.mesh].object;
    sweep.m_triangleCollisionMargin = meshes[t.mesh].margin;
    sweep.m_hitFraction = result.m_closestHitFraction;
    const btVector3* corner = index.corners(t);
    btVector3 v[3] = {corner[0], corner[1], corner[2]};
    sweep.processTriangle(v, 0, t.index);
  });
}

WorldState::PathHit WorldState::sweepBody(BodyEntry& b, StaticMeshIndex& index, bool others,
                                          const btTransform& from, const btTransform& to) {
  PathHit first;
  btRigidBody& body = *b.body;
  for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
    const btCollisionShape* shape = b.compound->getChildShape(i);
    if (!shape->isConvex()) continue;
    const btTransform& local = b.compound->getChildTransform(i);
    btTransform a = from * local, c = to * local;
    SweepCallback cb(*this, &body, a, c, b.sweepThreshold * 0.5f);
    if (others) world.convexSweepTest(static_cast<const btConvexShape*>(shape), a, c, cb);
    sweepStaticMeshes(index, *static_cast<const btConvexShape*>(shape), a, c, body, cb);
    if (cb.hasHit() && cb.m_closestHitFraction < first.fraction) {
      first.fraction = cb.m_closestHitFraction;
      first.normal = cb.m_hitNormalWorld;
      first.object = cb.m_hitCollisionObject;
    }
  }
  return first;
}

namespace {
// The impact: the approach speed into the surface is lost, or reversed by the pair's bounciness.
void stopAgainst(btRigidBody& body, const btVector3& normal, const btCollisionObject& surface) {
  btVector3 v = body.getLinearVelocity();
  btScalar into = v.dot(normal);
  if (into >= 0) return;
  btScalar e = body.getRestitution() * surface.getRestitution();
  body.setLinearVelocity(v - normal * (into * (1 + e)));
}
}  // namespace

void WorldState::sweepFastBodies() {
  // First, so every static mesh is either in the index or left to Bullet's sweep below.
  StaticMeshIndex& index = staticIndex();
  // Bullet's sweep walks its whole broadphase, and only static and kinematic solids outside the
  // index can stop a sweep there: without any, it has nothing to find.
  const bool others = rayCandidates().fixedSolids();
  for (BodyEntry* bp : simulated) {
    BodyEntry& b = *bp;
    if (!b.body || !b.inWorld || !b.compound || b.rb->isKinematic() || b.sweepThreshold <= 0)
      continue;
    btRigidBody& body = *b.body;
    const btTransform from = b.preStepPose, to = body.getWorldTransform();
    btQuaternion q0 = from.getRotation(), q1 = to.getRotation();
    float turn = q0.angleShortestPath(q1);
    float moved = (to.getOrigin() - from.getOrigin()).length() + turn * b.reach;
    // Slower bodies cannot cross more than a quarter of their thinnest side: the discrete
    // contacts hold them. A jointed body is only swept when it could pass right through a
    // surface: put back on its own, it leaves the joint behind (a limb landing under a falling
    // body would be lifted out of it every step).
    const bool jointed = b.activeJoints > 0;
    if (moved <= (jointed ? 3 * b.sweepThreshold : b.sweepThreshold)) continue;
    const PathHit hit = sweepBody(b, index, others, from, to);
    if (!hit.object) continue;
    // Stop a hair short of the surface, where the next step's contacts take over; a jointed
    // body at it, so that they hold it against the pull of its joints.
    const btVector3 path = to.getOrigin() - from.getOrigin();
    const float length = path.length();
    const float back = length > 0 && !jointed ? 0.002f / length : 0.0f;
    const float t = std::clamp(static_cast<float>(hit.fraction) - back, 0.0f, 1.0f);
    btTransform at(q0.slerp(q1, t), from.getOrigin().lerp(to.getOrigin(), t));
    stopAgainst(body, hit.normal, *hit.object);
    // On its own, the turn stops with the move and so does the spin that it did not make; the
    // rest of the path, less its part into the surface, slides along it as far as the next
    // surface. Without these a body that touched a wall at the start of its step lost the whole
    // step, falling or driven along the wall included, kept the spin that ran it into the wall
    // again, and was held in the air with its speed growing under its forces (towards 290 m/s).
    // A jointed body stays where its joints and contacts hold it.
    if (!jointed) {
      body.setAngularVelocity(body.getAngularVelocity() * t);
      btVector3 rest = path * (1 - t);
      rest -= hit.normal * std::min(rest.dot(hit.normal), btScalar(0));
      const float restLength = rest.length();
      if (restLength > 0.001f) {
        const btTransform slideTo(at.getRotation(), at.getOrigin() + rest);
        const PathHit next = sweepBody(b, index, others, at, slideTo);
        float s = 1;
        if (next.object) {
          s = std::clamp(static_cast<float>(next.fraction) - 0.002f / restLength, 0.0f, 1.0f);
          stopAgainst(body, next.normal, *next.object);
        }
        at.setOrigin(at.getOrigin() + rest * s);
      }
    }
    body.setCenterOfMassTransform(at);
    world.updateSingleAabb(&body);
  }
}

}  // namespace platform::detail
