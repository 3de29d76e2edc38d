/*
 * Turns Bullet's contact manifolds into one list of touching collider pairs per step and compares
 * it with the list kept from the step before. New pairs give enter events; trigger pairs that are
 * gone give exits. Both update() and forget() first collect events, then settle the stored pairs,
 * and only then run callbacks.
 */
#include "platform/physics/detail/contact_tracker.h"

#include "platform/core/game_object.h"
#include "platform/physics/detail/world_state.h"

namespace platform::detail {

namespace {
// Index in the high half, generation in the low: index 2, generation 5 gives 0x0000000200000005.
uint64_t idOf(const Collider& c) {
  HandleId id = c.handleId();
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

void addReceivers(std::vector<Handle<Component>>& out, const GameObject& o) {
  for (const auto& c : o.components()) out.emplace_back(c.get());
}
}  // namespace

// Smaller id first, so ids 7 and 3 give {3, 7} whichever body the manifold lists first.
ContactTracker::Key ContactTracker::keyOf(const Collider& a, const Collider& b) {
  uint64_t x = idOf(a), y = idOf(b);
  return x < y ? Key{x, y} : Key{y, x};
}

void ContactTracker::update(WorldState& s) {
  std::vector<Pair> now;
  std::set<Key> seen;
  int count = s.dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = s.dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Layers may have changed since the pair was made.
    if (!s.pairAllowed(o0, o1)) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Distance is negative when the surfaces overlap: -0.02 and 0.004 count as touching, 0.02
      // does not.
      if (pt.getDistance() > kTouchDistance) continue;
      Collider* a = s.colliderOf(o0, pt.m_index0);
      Collider* b = s.colliderOf(o1, pt.m_index1);
      if (!a || !b || a == b) continue;
      Key k = keyOf(*a, *b);
      // The first touching point found supplies the pair's point and normal; further points or
      // manifolds of the same two colliders add nothing.
      if (!seen.insert(k).second) continue;
      Pair p;
      p.key = k;
      p.a = a;
      p.b = b;
      p.trigger = a->isTrigger() || b->isTrigger();
      p.point = toVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      p.normal = toVec(pt.m_normalWorldOnB);
      p.velocityA = s.preStepVelocity(o0);
      p.velocityB = s.preStepVelocity(o1);
      now.push_back(p);
    }
  }
  std::set<Key> before;
  for (const Pair& p : pairs_) before.insert(p.key);
  std::vector<Event> events;
  for (const Pair& p : pairs_)
    if (p.trigger && !seen.count(p.key)) addEvents(events, p, false);
  for (const Pair& p : now)
    if (!before.count(p.key)) addEvents(events, p, true);
  // Must follow both comparisons and precede delivery: a callback that leads to forget() then
  // edits the new list.
  pairs_ = std::move(now);
  deliver(events);
}

void ContactTracker::forget(Collider& collider) {
  std::vector<Event> events;
  HandleId id = collider.handleId();
  // Needs the collider's handle to resolve still, since addEvents() drops a pair with a dead side
  // and the exit would be lost.
  std::erase_if(pairs_, [&](const Pair& p) {
    bool involved = p.a.id() == id || p.b.id() == id;
    if (involved && p.trigger) addEvents(events, p, false);
    return involved;
  });
  deliver(events);
}

void ContactTracker::addEvents(std::vector<Event>& out, const Pair& p, bool enter) {
  Collider* a = p.a.get();
  Collider* b = p.b.get();
  if (!a || !b) return;
  if (!p.trigger && !enter) return;  // collisions report entry only
  // The velocity is the other's as seen from self: self at 3 and other at 1 along x give -2. The
  // second call swaps the sides and negates the normal, so each side gets a normal pointing
  // towards itself.
  auto side = [&](Collider& self, Collider& other, Vec3 normal, Vec3 vSelf, Vec3 vOther) {
    Event e;
    e.kind = p.trigger ? (enter ? Event::TriggerEnter : Event::TriggerExit) : Event::CollisionEnter;
    e.other = &other;
    e.data.firstContactPoint = p.point;
    e.data.firstContactNormal = normal;
    e.data.relativeVelocity = vOther - vSelf;
    GameObject& o = self.gameObject();
    addReceivers(e.receivers, o);
    // A collider on a child object also reports to its body's object; the comparison keeps a
    // shared object from being told twice.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &o)
      addReceivers(e.receivers, rb->gameObject());
    out.push_back(std::move(e));
  };
  side(*a, *b, p.normal, p.velocityA, p.velocityB);
  side(*b, *a, -p.normal, p.velocityB, p.velocityA);
}

void ContactTracker::deliver(std::vector<Event>& events) {
  for (Event& e : events) {
    for (auto& h : e.receivers) {
      Component* c = h.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      Collider* other = e.other.get();
      // Leaves only this event's receivers; later events still go out.
      if (!other) break;
      switch (e.kind) {
        case Event::TriggerEnter:
          c->onTriggerEnter(*other);
          break;
        case Event::TriggerExit:
          c->onTriggerExit(*other);
          break;
        case Event::CollisionEnter: {
          Collision col = e.data;
          col.collider = other;
          col.object = &other->gameObject();
          col.rigidbody = other->attachedRigidbody();
          c->onCollisionEnter(col);
          break;
        }
      }
    }
  }
}

}  // namespace platform::detail
