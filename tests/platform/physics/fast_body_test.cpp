#include <algorithm>
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/mesh_collider.h"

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

// Zero-thickness surfaces: the ground as two 200 m triangles at y = 0 and a wall of two
// triangles across +x at x = 10. At 100 m/s a step carries the body 2 m, past either; the
// starts put it a step from crossing clean through.
TEST_F(FastBodies, At100MetresPerSecondStopAtTriangleMeshSurfaces) {
  struct Case {
    const char* name;
    Vec3 start, velocity;
    float tilt;     // degrees about z
    Vec3 inFront;   // the surface's normal: the body must stay on this side
    float surface;  // the surface's offset along it
  };
  const Case cases[] = {
      {"falling flat", {0, 20.9f, 0}, {0, -100, 0}, 0, {0, 1, 0}, 0},
      {"falling on an edge", {3, 20.5f, -7}, {0, -100, 0}, 45, {0, 1, 0}, 0},
      {"falling and sliding", {-40, 21.3f, 5}, {60, -100, 0}, 0, {0, 1, 0}, 0},
      {"into the wall", {-30.9f, 2, 0}, {100, 0, 0}, 0, {-1, 0, 0}, -10},
      {"into the wall, turned", {-30.5f, 2, 3}, {100, 0, 0}, 30, {-1, 0, 0}, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& ground = engine.world().createObject("MeshGround");
    ground.addComponent<MeshCollider>().setMesh(
        {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
    GameObject& wall = engine.world().createObject("MeshWall");
    wall.addComponent<MeshCollider>().setMesh(
        {{10, 0, -50}, {10, 0, 50}, {10, 30, 50}, {10, 30, -50}}, {0, 1, 2, 0, 2, 3});
    Rigidbody& body = dynamicBox("Body", c.start, {0.45f, 0.6f, 1.7f}, 220);
    body.transform().setRotation(Quat::euler(0, 0, c.tilt));
    body.setCentreOfMass({0, -0.7f, 0});
    body.setVelocity(c.velocity);
    float worst = 100;  // least height of the box's centre over the surface
    for (int i = 0; i < 100; ++i) {
      steps(1);
      worst = std::min(worst, dot(body.transform().position(), c.inFront) - c.surface);
    }
    EXPECT_GT(worst, 0.0f);
    engine.world().destroy(body.gameObject());
    engine.world().destroy(ground);
    engine.world().destroy(wall);
    steps(1);
  }
}

}  // namespace
}  // namespace physics_test
