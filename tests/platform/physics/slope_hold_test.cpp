// A braked bike on a slope stands still; a free one rolls away. Slip friction alone lets a
// braked bike creep at the speed where its slip balances the slope, which other code reads as
// "moving".

#include "physics_fixture.h"
#include "platform/physics/wheel_collider.h"

namespace physics_test {
namespace {

class SlopeHold : public PhysicsTest {
 protected:
  void build() {
    wheels.clear();
    ground();
    bike = &dynamicBox("Bike", {0, 0.7f, 0}, {0.5f, 0.5f, 1.8f}, 220);
    bike->setConstraints(RigidbodyConstraints::FreezeRotationZ);
    for (float z : {0.7f, -0.7f}) {
      GameObject& o = engine.world().createObject("Wheel", &bike->gameObject());
      o.transform().setLocalPosition({0, -0.2f, z});
      WheelCollider& w = o.addComponent<WheelCollider>();
      w.radius = 0.3f;
      w.mass = 1000;
      w.suspensionSpring.spring = 35000;
      w.suspensionSpring.damper = 4000;
      wheels.push_back(&w);
    }
  }
  Rigidbody* bike = nullptr;
  std::vector<WheelCollider*> wheels;
};

TEST_F(SlopeHold, ABrakedBikeHoldsOnASlopeAndAFreeOneRolls) {
  struct Case {
    float slopeDegrees, brake;
    bool holds;
  } cases[] = {{2, 3000, true}, {6, 3000, true}, {0, 0, true}, {2, 0, false}};
  for (const Case& c : cases) {
    build();
    const float a = c.slopeDegrees * 3.14159265f / 180;
    // Tilting gravity stands in for tilting the ground.
    physics.setGravity({0, -9.81f * std::cos(a), 9.81f * std::sin(a)});
    for (WheelCollider* w : wheels) w->brakeTorque = c.brake;
    seconds(3);
    float fastest = 0;
    for (int i = 0; i < 250; ++i) {
      steps(1);
      fastest = std::max(fastest, bike->velocity().magnitude());
    }
    if (c.holds)
      EXPECT_LT(fastest, 1e-3f) << c.slopeDegrees << " degrees, brake " << c.brake;
    else
      EXPECT_GT(fastest, 0.1f) << c.slopeDegrees << " degrees, brake " << c.brake;
    for (GameObject* o : engine.world().roots()) engine.world().destroy(*o);
    engine.frame(kStep);
  }
}

}  // namespace
}  // namespace physics_test
