#pragma once
// A simulated body. Its shape is the compound of the enabled colliders on its object and below
// it (down to the next Rigidbody). Dynamic bodies write their pose back to the object's transform
// after each step; setting that transform from game code teleports the body. Kinematic bodies
// follow their transform and push dynamic ones. Bodies never sleep.

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

namespace platform {

class PhysicsWorld;
namespace detail {
struct BodyEntry;
struct WorldState;
}  // namespace detail

class Rigidbody : public Component {
  KESTROVA_COMPONENT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;
  static void reflect(TypeBuilder<Rigidbody>& t);

  // Linear and angular drag in 1/s: each step multiplies the velocity by 1 / (1 + drag·dt).
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;

  float mass() const { return mass_; }
  void setMass(float mass);
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidbodyConstraints c);

  // World space, m/s and rad/s.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  // Velocity of the body's material at a world point.
  Vec3 getPointVelocity(Vec3 worldPoint) const;
  // The mass a force along `direction` at `worldPoint` meets (rotation included); 0 when the
  // body does not respond (kinematic, or not simulated yet).
  float effectiveMass(Vec3 worldPoint, Vec3 direction) const;

  // In the object's local space. Until set it is the volume-weighted centre of the colliders.
  Vec3 centreOfMass() const;
  void setCentreOfMass(Vec3 local);
  void resetCentreOfMass();
  Vec3 worldCentreOfMass() const;

  // Pose of the body's object as the simulation holds it (a dynamic body's pending move
  // included).
  Vec3 position() const;
  Quat rotation() const;
  // Kinematic bodies move there during the next step (pushing what they meet); dynamic ones
  // are placed there before it, and their object at once.
  void movePosition(Vec3 p);
  void moveRotation(Quat q);

  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

  void onShown() override;
  void onHidden() override;

 private:
  friend class PhysicsWorld;
  friend struct detail::BodyEntry;
  friend struct detail::WorldState;
  PhysicsWorld* world_ = nullptr;
  detail::BodyEntry* entry_ = nullptr;
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  bool comSet_ = false;
  Vec3 com_;
  // Held until the body exists.
  Vec3 velocity_;
  Vec3 angularVelocity_;
};

}  // namespace platform
