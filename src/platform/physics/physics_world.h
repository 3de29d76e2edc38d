#pragma once
// The rigid-body simulation of one engine, as an engine module. Made by the first body or
// collider. Each fixed step it pushes moved static, kinematic and teleported objects, runs the
// wheels, advances the simulation by exactly one step, writes dynamic poses back to their
// transforms and then delivers trigger and collision callbacks.

#include <cstdint>
#include <limits>
#include <memory>

#include "platform/core/engine.h"
#include "platform/physics/physics_layers.h"
#include "platform/physics/physics_types.h"

namespace platform {

class Joint;
namespace detail {
struct WorldState;
}

class PhysicsWorld : public EngineModule {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The engine's physics world, added to it if missing.
  static PhysicsWorld& of(Engine& engine);

  PhysicsWorld();
  ~PhysicsWorld() override;

  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g) { gravity_ = g; }
  PhysicsLayers& layers() { return layers_; }
  const PhysicsLayers& layers() const { return layers_; }
  // Whether queries report triggers when they do not say (true unless changed).
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void setQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

  // The nearest collider on a layer in `mask` along the ray, within maxDistance (a hit exactly
  // at maxDistance counts). `direction` need not be unit length.
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               uint32_t mask = kAllLayers, TriggerPolicy triggers = TriggerPolicy::UseDefault);
  // As raycast, skipping every collider that moves with `ignore` (and triggers when asked).
  bool raycastIgnoring(const Rigidbody* ignore, Vec3 origin, Vec3 direction, RaycastHit& hit,
                       float maxDistance, uint32_t mask, TriggerPolicy triggers);

  // Keeps the two bodies' colliders from touching each other (a ragdoll and the vehicle it rides
  // on), or lets them again. Kept across the bodies being hidden and shown.
  void ignoreCollision(const Rigidbody& a, const Rigidbody& b, bool ignore = true);
  bool isIgnoringCollision(const Rigidbody& a, const Rigidbody& b) const;

  uint64_t stepCount() const { return steps_; }
  // Ray queries asked so far (raycast and raycastIgnoring), for benchmarks.
  uint64_t rayCount() const { return rays_; }

  // How often the world did its heavier kinds of work, for tests and benchmarks.
  struct WorkCounts {
    uint64_t poseSyncs = 0;       // passes pushing moved objects into the simulation
    uint64_t structureSyncs = 0;  // passes matching every collider with its body
    uint64_t bodyBuilds = 0;      // bodies built or rebuilt
    uint64_t shapeBuilds = 0;     // collider shapes built or rebuilt
    uint64_t centreMoves = 0;     // centres of mass moved in place
  };
  const WorkCounts& workCounts() const;

  void physicsStep(Engine& engine, float dt) override;

  // Engine side: components register while they are shown.
  void add(Collider& collider);
  void remove(Collider& collider);
  void add(Rigidbody& body);
  void remove(Rigidbody& body);
  void add(Joint& joint);
  void remove(Joint& joint);
  void jointChanged(Joint& joint);
  void colliderChanged(Collider& collider);
  void bodyChanged(Rigidbody& body);
  // Cheaper than bodyChanged: the shapes stay, only their offset from the centre moves.
  void centreOfMassChanged(Rigidbody& body);
  detail::WorldState& state() { return *state_; }

 private:
  std::unique_ptr<detail::WorldState> state_;
  PhysicsLayers layers_;
  Vec3 gravity_{0, -9.81f, 0};
  bool queriesHitTriggers_ = true;
  uint64_t steps_ = 0;
  uint64_t rays_ = 0;
  size_t ignoredAfterPurge_ = 0;
};

}  // namespace platform
