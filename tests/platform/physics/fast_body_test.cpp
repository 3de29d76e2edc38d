#include <algorithm>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using FastBodies = PhysicsTest;

// 100 m/s is 2 m a step: twice the ground's thickness, so a discrete step lands below it.
TEST_F(FastBodies, FallingAt100MetresPerSecondStopsOnAOneMetreBox) {
  struct Case {
    const char* name;
    Vec3 size;
    Vec3 centreOfMass;  // local; the bike pulls its own 0.7 m below its box
    float tilt;         // degrees about x
  };
  for (Case c : {Case{"centred crate", {1, 1, 1}, {0, 0, 0}, 0},
                 Case{"thin plank", {2, 0.1f, 2}, {0, 0, 0}, 0},
                 Case{"bike box, centre of mass below", {0.45f, 0.6f, 1.7f}, {0, -0.7f, 0}, 0},
                 Case{"bike box upside down", {0.45f, 0.6f, 1.7f}, {0, -0.7f, 0}, 180},
                 Case{"bike box pitched", {0.45f, 0.6f, 1.7f}, {0, -0.7f, 0}, 60}}) {
    SCOPED_TRACE(c.name);
    ground();
    Rigidbody& body = dynamicBox("Body", {0, 20, 0}, c.size, 220);
    body.transform().setRotation(Quat::euler(c.tilt, 0, 0));
    body.setCentreOfMass(c.centreOfMass);
    body.setVelocity({0, -100, 0});
    float lowest = 100;
    for (int i = 0; i < 100; ++i) {
      steps(1);
      // The collider's own centre, wherever the centre of mass was put.
      lowest = std::min(lowest, body.transform().position().y);
    }
    EXPECT_GT(lowest, 0.0f);  // never below the ground's top face
    EXPECT_GT(body.transform().position().y, 0.0f);
    EXPECT_LT(body.velocity().magnitude(), 0.5f);
    engine.world().destroy(body.gameObject());
    engine.world().destroy(*engine.world().find("Ground"));
    steps(1);
  }
}

}  // namespace
}  // namespace physics_test
