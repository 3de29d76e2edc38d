#include <algorithm>
#include <cmath>

#include "physics_fixture.h"
#include "platform/physics/wheel_collider.h"

namespace physics_test {
namespace {

// The game's bike as it is set up in a race: a 220 kg box, roll locked, centre of mass pulled
// down to 0.15 m over the ground, two 1000 kg wheels with friction stiffness 4, braked hard.
class HardBraking : public PhysicsTest {
 protected:
  static constexpr float kRadius = 0.3f;
  static constexpr float kWheelMass = 1000;
  static constexpr float kRestHeight = 0.75f;  // body origin over the ground at rest

  void build(float heading) {
    staticBox("Road", {0, -0.5f, 0}, {4000, 1, 4000});
    GameObject& o = engine.world().createObject("Bike");
    o.transform().setPositionAndRotation({0, kRestHeight, 0}, Quat::euler(0, heading, 0));
    BoxCollider& box = o.addComponent<BoxCollider>();
    box.setSize({0.45f, 0.6f, 1.7f});
    box.setCenter({0, 0.1f, 0});
    bike_ = &o.addComponent<Rigidbody>();
    bike_->setMass(220);
    bike_->angularDrag = 10;
    bike_->setConstraints(RigidbodyConstraints::FreezeRotationZ);
    bike_->setCentreOfMass({0, -0.6f, 0});
    front_ = &wheel("Front", 0.72f);
    rear_ = &wheel("Rear", -0.72f);
  }
  WheelCollider& wheel(const char* name, float z) {
    GameObject& o = engine.world().createObject(name, &bike_->gameObject());
    o.transform().setLocalPosition({0, -0.35f, z});
    WheelCollider& w = o.addComponent<WheelCollider>();
    w.radius = kRadius;
    w.mass = kWheelMass;
    w.suspensionDistance = 0.2f;
    w.suspensionSpring.spring = 35000;
    w.suspensionSpring.damper = 4000;
    w.forwardFriction = {0.4f, 1.0f, 0.8f, 0.5f, 4.0f};
    w.sidewaysFriction = {0.2f, 1.0f, 0.5f, 0.75f, 4.0f};
    return w;
  }
  // Everything that moves: the body (translation and rotation) and the two wheels' spin.
  float kineticEnergy() const {
    Vec3 v = bike_->velocity(), w = bike_->angularVelocity();
    float spinInertia = 0.5f * kWheelMass * kRadius * kRadius;
    float wheels =
        0.5f * spinInertia * (front_->spin() * front_->spin() + rear_->spin() * rear_->spin());
    // The box's free principal inertias are 57 and 60 kg·m²; 60 is close enough here.
    return 0.5f * 220 * dot(v, v) + 0.5f * 60 * dot(w, w) + wheels;
  }

  Rigidbody* bike_ = nullptr;
  WheelCollider* front_ = nullptr;
  WheelCollider* rear_ = nullptr;
};

TEST_F(HardBraking, LockedWheelsAt48MetresPerSecondStopOnTheGround) {
  struct Case {
    const char* name;
    float heading;  // degrees
    float steer;    // front wheel, degrees
  };
  // A heading off the world axes with a little steer gives the body yaw and pitch rates at
  // once, which is what used to kick the locked roll axis.
  for (Case c : {Case{"straight along z", 0, 0}, Case{"heading 126, steering", 126, 2},
                 Case{"heading 300, steering left", 300, -3}}) {
    SCOPED_TRACE(c.name);
    build(c.heading);
    seconds(1);
    const Vec3 forward = bike_->transform().forward();
    bike_->setVelocity(forward * 48);
    front_->setSpin(48 / kRadius);
    rear_->setSpin(48 / kRadius);
    front_->steerAngle = c.steer;
    steps(1);
    front_->brakeTorque = rear_->brakeTorque = 8000;
    const float start = kineticEnergy();
    float last = start, worstRise = 0, lowest = 10, highest = -10, stoppedAfter = -1;
    for (int i = 0; i < 400; ++i) {  // 8 s
      steps(1);
      float e = kineticEnergy();
      worstRise = std::max(worstRise, e - last);
      last = e;
      lowest = std::min(lowest, bike_->transform().position().y);
      highest = std::max(highest, bike_->transform().position().y);
      if (stoppedAfter < 0 && bike_->velocity().magnitude() < 0.05f) stoppedAfter = i * kStep;
    }
    EXPECT_LT(worstRise, 0.001f * start);
    EXPECT_GT(lowest, kRestHeight - 0.25f);
    EXPECT_LT(highest, kRestHeight + 0.25f);
    EXPECT_GT(stoppedAfter, 0.0f);
    EXPECT_LT(stoppedAfter, 6.0f);
    EXPECT_LT(bike_->velocity().magnitude(), 0.05f);
    EXPECT_LT(angleBetween(bike_->transform().up(), Vec3::up()), 10.0f);
    EXPECT_TRUE(front_->isGrounded() && rear_->isGrounded());
    engine.world().destroy(bike_->gameObject());
    engine.world().destroy(*engine.world().find("Road"));
    steps(1);
  }
}

}  // namespace
}  // namespace physics_test
