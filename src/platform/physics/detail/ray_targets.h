#pragma once
// The objects a ray query may meet besides the indexed static meshes, kept apart by kind so that
// a ray walks only what it can hit: the simulated bodies (few, all moving) one by one, the other
// static solids in a tree of their own, and the triggers, walked only for queries that want them
// (static ones in a tree, those riding on bodies one by one). The owner says when the lists may
// be out of date (membership changed, a static object moved or left the index) and refills them
// before the next walk. A candidate is passed on only when the ray crosses its bounds in Bullet's
// broadphase, the test Bullet's own broadphase walk makes, so a query is offered the objects that
// walk would offer. The broadphase must be a btDbvtBroadphase (its proxies' bounds are read), and
// an object the owner destroys must be followed by an invalidate before the next walk.

#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

namespace platform::detail {

class RayTargets {
 public:
  RayTargets() = default;
  RayTargets(const RayTargets&) = delete;
  RayTargets& operator=(const RayTargets&) = delete;

  // The lists no longer match the world: the next walk waits for a fill.
  void invalidate() { stale_ = true; }
  bool stale() const { return stale_; }
  // Starts a fill: add every candidate by kind, then call finish().
  void clear();
  // Bodies and whatever else moves with one: looked at by every walk.
  void addMoving(btCollisionObject& object) {
    moving_.push_back(&object);
    if (object.isStaticOrKinematicObject()) fixedSolids_ = true;
  }
  void addSolid(btCollisionObject& object) {
    insert(solids_, object);
    fixedSolids_ = true;
  }
  void addTrigger(btCollisionObject& object, bool moving);
  void finish();
  // Whether any solid is static or kinematic: the only kinds a fast body's sweep stops at
  // besides the indexed meshes.
  bool fixedSolids() const { return fixedSolids_; }

  // Call visit(object) for each candidate whose broadphase bounds the ray crosses: the solids
  // (bodies, then the static ones) or the triggers. `ray` carries the inverse direction, signs
  // and length of the segment from `from`, as Bullet's broadphase walk reads them.
  template <class Visit>
  void solids(const btVector3& from, const btBroadphaseRayCallback& ray, Visit&& visit);
  template <class Visit>
  void triggers(const btVector3& from, const btBroadphaseRayCallback& ray, Visit&& visit);

 private:
  template <class Visit>
  struct Leaves : btDbvt::ICollide {
    const btVector3& from;
    const btBroadphaseRayCallback& ray;
    Visit& visit;
    Leaves(const btVector3& f, const btBroadphaseRayCallback& r, Visit& v)
        : from(f), ray(r), visit(v) {}
    void Process(const btDbvtNode* leaf) override {
      auto* object = static_cast<btCollisionObject*>(leaf->data);
      if (crosses(from, ray, *object)) visit(object);
    }
  };

  // Whether the ray crosses the object's bounds in the broadphase now.
  static bool crosses(const btVector3& from, const btBroadphaseRayCallback& ray,
                      const btCollisionObject& object) {
    auto* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy || !proxy->leaf) return false;
    const btVector3 bounds[2] = {proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()};
    btScalar tmin = 1;
    return btRayAabb2(from, ray.m_rayDirectionInverse, ray.m_signs, bounds, tmin, 0,
                      ray.m_lambda_max);
  }
  void insert(btDbvt& tree, btCollisionObject& object);

  template <class Visit>
  void walkTree(const btDbvt& tree, const btVector3& from, const btBroadphaseRayCallback& ray,
                Visit& visit) {
    if (!tree.m_root) return;
    Leaves<Visit> leaves(from, ray, visit);
    // The tree's bounds hold the objects' broadphase bounds as they were at the fill; those only
    // grow when the object moves, which asks for a new fill.
    tree.rayTestInternal(tree.m_root, from, from, ray.m_rayDirectionInverse,
                         const_cast<unsigned*>(ray.m_signs), ray.m_lambda_max, btVector3(0, 0, 0),
                         btVector3(0, 0, 0), stack_, leaves);
  }

  std::vector<btCollisionObject*> moving_;
  btDbvt solids_;
  btDbvt staticTriggers_;
  std::vector<btCollisionObject*> movingTriggers_;
  btAlignedObjectArray<const btDbvtNode*> stack_;
  bool stale_ = true;
  bool fixedSolids_ = false;
};

template <class Visit>
void RayTargets::solids(const btVector3& from, const btBroadphaseRayCallback& ray, Visit&& visit) {
  for (btCollisionObject* object : moving_)
    if (crosses(from, ray, *object)) visit(object);
  walkTree(solids_, from, ray, visit);
}

template <class Visit>
void RayTargets::triggers(const btVector3& from, const btBroadphaseRayCallback& ray,
                          Visit&& visit) {
  walkTree(staticTriggers_, from, ray, visit);
  for (btCollisionObject* trigger : movingTriggers_)
    if (crosses(from, ray, *trigger)) visit(trigger);
}

}  // namespace platform::detail
