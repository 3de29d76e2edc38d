/*
 * Finds where an object's ground shadow lies by casting one ray straight down through the physics
 * world. The hit gives the centre and the normal, and the object's own axes, flattened onto that
 * ground, give the heading.
 */
#include "platform/render/blob_shadow.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

void BlobShadow::reflect(TypeBuilder<BlobShadow>& t) {
  t.field("size", &BlobShadow::size).field("opacity", &BlobShadow::opacity);
}

std::optional<BlobShadow::Spot> BlobShadow::findSpot() const {
  Engine* engine = Engine::currentOrNull();
  PhysicsWorld* physics = engine ? engine->module<PhysicsWorld>() : nullptr;
  if (!physics) return std::nullopt;
  // A little above the object, so one resting on the ground still finds it.
  constexpr float kLift = 0.1f;
  const Vec3 origin = transform().position() + Vec3::up() * kLift;
  // The body may sit on a parent object, so the search goes up the hierarchy; otherwise the ray
  // could stop at the object's own colliders.
  const Rigidbody* own = gameObject().getComponentInParent<Rigidbody>();
  RaycastHit hit;
  // The lift is added to the length too, so the reach below the object itself stays 10 m: the ray
  // is 10.1 m long.
  if (!physics->raycastIgnoring(own, origin, -Vec3::up(), hit, kReach + kLift, kAllLayers,
                                TriggerPolicy::Ignore))
    return std::nullopt;
  Spot spot;
  spot.center = hit.point;
  spot.normal = hit.normal.sqrMagnitude() > 1e-6f ? hit.normal.normalized() : Vec3::up();
  spot.forward = projectOnPlane(transform().forward(), spot.normal).normalized();
  // Facing straight up or down: the object's up gives the heading instead.
  if (spot.forward.sqrMagnitude() < 1e-6f)
    spot.forward = projectOnPlane(transform().up(), spot.normal).normalized();
  if (spot.forward.sqrMagnitude() < 1e-6f) spot.forward = Vec3::forward();
  // Takes the lift off again: an object 2 m up gives a hit at 2.1 and a height of 2. Ground
  // between the object and the raised origin, say a hit at 0.04, would give -0.06 and becomes 0.
  spot.height = std::max(0.0f, hit.distance - kLift);
  return spot;
}

}  // namespace platform
