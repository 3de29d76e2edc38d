// WorldState's wheels: each body's weight shared between its wheels, and the wheels run each step.

#include "platform/physics/detail/world_state.h"

#include <algorithm>
#include <vector>

#include "platform/physics/physics_world.h"

namespace platform::detail {

void WorldState::updateSprungMasses() {
  for (auto& b : bodies) b->wheelCount = 0;
  struct Group {
    BodyEntry* body;
    std::vector<WheelCollider*> wheels;
  };
  std::vector<Group> groups;
  for (WheelCollider* w : wheels) {
    w->setSprungMass(0, 1);
    if (!w->isActiveAndEnabled()) continue;
    BodyEntry* b = bodyFor(*w);
    if (!b || !b->body) continue;
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.body == b; });
    if (it == groups.end()) {
      groups.push_back({b, {}});
      it = groups.end() - 1;
    }
    it->wheels.push_back(w);
    ++b->wheelCount;
  }
  // Least-norm split of the weight whose moment about the centre of mass along the body's
  // forward axis is zero: the lever rule for two wheels.
  for (Group& g : groups) {
    Rigidbody& rb = *g.body->rb;
    float m = rb.isKinematic() ? 0.0f : rb.mass();
    size_t n = g.wheels.size();
    Vec3 com = toVec(g.body->body->getCenterOfMassPosition());
    Vec3 fwd = rb.transform().forward();
    std::vector<float> z(n);
    float mean = 0;
    for (size_t i = 0; i < n; ++i) {
      WheelCollider& w = *g.wheels[i];
      z[i] = dot(w.transform().transformPoint(w.center) - com, fwd);
      mean += z[i] / static_cast<float>(n);
    }
    float spread = 0;
    for (float zi : z) spread += (zi - mean) * (zi - mean);
    float lambda = spread > 1e-8f ? -m * mean / spread : 0.0f;
    std::vector<float> share(n);
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
      share[i] = std::max(m / static_cast<float>(n) + lambda * (z[i] - mean), 0.0f);
      total += share[i];
    }
    for (size_t i = 0; i < n; ++i)
      g.wheels[i]->setSprungMass(total > 0 ? share[i] * m / total : 0.0f, static_cast<int>(n));
  }
}

void WorldState::runWheels(float dt) {
  updateSprungMasses();
  // Wheels may not be added or removed while they run: copy the list.
  std::vector<Handle<WheelCollider>> list(wheels.begin(), wheels.end());
  for (auto& h : list)
    if (WheelCollider* w = h.get(); w && w->isActiveAndEnabled()) w->simulate(owner, dt);
}

}  // namespace platform::detail
