#pragma once
// Which collider pairs touch, step to step, and the trigger and collision callbacks that the
// changes produce. Callbacks are collected first and delivered through handles, so receivers
// may destroy or deactivate objects while they run.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

namespace platform::detail {

struct WorldState;

class ContactTracker {
 public:
  // Distance under which two surfaces count as touching, m.
  static constexpr float kTouchDistance = 0.01f;

  // Reads this step's contacts, compares them with the last step's and delivers the changes.
  void update(WorldState& state);
  // Ends every pair of a collider that is going away, delivering its trigger exits now.
  void forget(Collider& collider);
  void clear() { pairs_.clear(); }

 private:
  using Key = std::pair<uint64_t, uint64_t>;
  struct Pair {
    Key key;
    Handle<Collider> a, b;
    bool trigger = false;
    Vec3 point;
    Vec3 normal;  // from b towards a
    Vec3 velocityA, velocityB;
  };
  struct Event {
    enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
    Handle<Collider> other;
    Collision data;  // pointers filled at delivery
    std::vector<Handle<Component>> receivers;
  };
  static Key keyOf(const Collider& a, const Collider& b);
  // Both sides' events for one pair.
  static void addEvents(std::vector<Event>& out, const Pair& p, bool enter);
  static void deliver(std::vector<Event>& events);

  std::vector<Pair> pairs_;
};

}  // namespace platform::detail
