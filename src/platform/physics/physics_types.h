#pragma once
// Plain types shared by the physics components and queries.

#include <cstdint>

#include "platform/core/math.h"

namespace platform {

class Collider;
class GameObject;
class Rigidbody;

enum class ForceMode {
  Force,           // N, scaled by the step
  Acceleration,    // m/s², mass ignored
  Impulse,         // N·s, applied at once
  VelocityChange,  // m/s, applied at once, mass ignored
};

// Position freezes act on world axes, rotation freezes on the body's own axes.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

// Whether a query reports trigger colliders.
enum class TriggerPolicy { UseDefault, Ignore, Collide };

constexpr uint32_t kAllLayers = 0xffffffffu;

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* object = nullptr;     // the hit collider's object
  GameObject* topObject = nullptr;  // the transform root of that object
  Rigidbody* rigidbody = nullptr;   // the body the collider moves with, if any
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

// The other side of a contact, as seen by the component receiving it.
struct Collision {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 firstContactPoint;
  Vec3 firstContactNormal;  // points from the other side towards the receiver
  Vec3 relativeVelocity;    // other's velocity minus the receiver's, before the step
};

struct PhysicsMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;
  bool operator==(const PhysicsMaterial&) const = default;
};

}  // namespace platform
