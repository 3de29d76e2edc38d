#pragma once
// A suspension wheel on a child object of a body. It adds no shape: each step it casts a ray
// down its object's -up axis from the top of its travel, pushes the body up with a spring and
// damper, and applies tyre friction from the curves below. docs/physics.md has the model.

#include "platform/physics/collider.h"
#include "platform/physics/wheel_friction_curve.h"

namespace platform {

struct WheelHit {
  Vec3 point;
  Vec3 normal;
  Collider* collider = nullptr;
  float forwardSlip = 0;   // (wheel surface speed − ground speed) / reference speed
  float sidewaysSlip = 0;  // lateral ground speed / reference speed
  float force = 0;         // suspension load, N
  Vec3 forwardDir;
  Vec3 sidewaysDir;
};

class WheelCollider : public Collider {
  KESTROVA_COMPONENT(WheelCollider)
 public:
  static void reflect(TypeBuilder<WheelCollider>& t);

  float mass = 20.0f;  // kg, sets the spin inertia 0.5·m·r²
  float radius = 0.5f;
  float wheelDampingRate = 0.25f;  // N·m per rad/s of spin
  float suspensionDistance = 0.3f;
  // Forces act this far up the suspension axis from the ground contact.
  float forceAppPointDistance = 0.0f;
  Vec3 center;  // top of the travel, object local space
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque = 0;  // N·m, positive drives forward
  float brakeTorque = 0;  // N·m, magnitude
  float steerAngle = 0;   // degrees about the object's up axis, positive turns right

  // Spin in revolutions per minute, positive when rolling forward.
  float rpm() const;
  float spin() const { return spin_; }  // rad/s
  // Places a wheel already turning, for a body spawned moving (rolling starts, respawns).
  void setSpin(float radiansPerSecond) { spin_ = radiansPerSecond; }
  bool isGrounded() const { return grounded_; }
  bool getGroundHit(WheelHit& hit) const;
  // Share of the body's weight this wheel carries at rest.
  float sprungMass() const { return sprungMass_; }

  ColliderShape shape() const override { return {}; }
  void onHidden() override;

  // Called by the physics world before each step, after sprungMass is known.
  void simulate(PhysicsWorld& world, float dt);
  void setSprungMass(float m, int wheelsOnBody) {
    sprungMass_ = m;
    wheelsOnBody_ = wheelsOnBody;
  }

 private:
  void reset();

  float spin_ = 0;
  bool grounded_ = false;
  WheelHit hit_;
  float sprungMass_ = 0;
  int wheelsOnBody_ = 1;
};

}  // namespace platform
