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

// In a world of triangle meshes only, a thin wall that is not a mesh (a static box, or a box on a
// kinematic body) put up while the body is already flying must stop it all the same.
TEST_F(FastBodies, At100MetresPerSecondStopAtAThinWallPutUpInAWorldOfMeshes) {
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "static");
    GameObject& ground = engine.world().createObject("MeshGround");
    ground.addComponent<MeshCollider>().setMesh(
        {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
    Rigidbody& body = dynamicBox("Body", {-60.9f, 2, 0}, {0.45f, 0.6f, 1.7f}, 220);
    body.useGravity = false;
    body.setVelocity({100, 0, 0});
    steps(5);
    // 0.2 m thick, its face at x = 10.
    GameObject& wall = staticBox("Wall", {10.1f, 5, 0}, {0.2f, 10, 20});
    if (kinematic) wall.addComponent<Rigidbody>().setIsKinematic(true);
    float farthest = -100;
    for (int i = 0; i < 40; ++i) {
      steps(1);
      farthest = std::max(farthest, body.transform().position().x);
    }
    EXPECT_LT(farthest, 10.0f);
    EXPECT_GT(farthest, 9.0f);  // it did reach the wall
    engine.world().destroy(body.gameObject());
    engine.world().destroy(ground);
    engine.world().destroy(wall);
    steps(1);
  }
}

// A bike set upright where it lay against a barrier in a race, its wheels off the ground (so
// pulled down with 20 kN), still pitching from its fall, its box a little way into the barrier's
// face: the road, barrier and ground triangles around it, as they lie in level 1. Its contacts
// pushed it into the face every step; the sweep put it back at the start of its path and kept
// its spin and its fall along the face, so it hung in the air gaining speed (400 m/s in 4 s).
TEST_F(FastBodies, ABodyWedgedAgainstAWallSlidesDownItInsteadOfGainingSpeed) {
  GameObject& track = engine.world().createObject("Track");
  track.addComponent<MeshCollider>().setMesh(
      {{-0.9389f, 5.5060f, -2.7983f},
       {2.3703f, 5.3342f, -1.7801f},
       {-0.7664f, 5.4563f, -3.1558f},
       {2.3101f, 3.3136f, -1.6242f},
       {-0.8256f, 3.3266f, -3.0189f},
       {-28.6168f, 3.7166f, -32.1079f},
       {9.8364f, 3.5905f, 6.3453f},
       {9.8364f, 3.4542f, -32.1079f},
       {-7.2567f, 6.0365f, 10.3048f},
       {-3.2406f, 6.1403f, 12.0589f},
       {1.2265f, 4.4702f, 1.0473f},
       {2.1612f, 4.2015f, -1.2572f},
       {5.4021f, 4.2076f, -0.0567f},
       {5.4540f, 5.3959f, -0.2155f},
       {8.5612f, 4.2063f, 0.8541f},
       {8.6019f, 5.3946f, 0.6921f}},
      {0, 1, 2, 2, 1, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 12, 14, 15, 12, 15, 13});
  GameObject& o = engine.world().createObject("Bike");
  const Quat q{-0.012350f, 0.985580f, 0.082764f, 0.147072f};
  const Vec3 centre{5.29962f, 4.85561f, 0.33270f};
  o.transform().setPositionAndRotation(centre - q * Vec3{0, 0.2f, 0}, q);
  BoxCollider& box = o.addComponent<BoxCollider>();
  box.setSize({0.45f, 0.6f, 1.7f});
  box.setCenter({0, 0.1f, 0});
  Rigidbody& body = o.addComponent<Rigidbody>();
  body.setMass(220);
  body.angularDrag = 1;
  body.setConstraints(RigidbodyConstraints::FreezeRotationZ);
  body.setCentreOfMass({0, 0.2f, 0});
  body.setVelocity({0.13f, -4.25f, -0.53f});
  body.setAngularVelocity({-5.59f, -0.02f, -1.71f});
  const Vec3 start = o.transform().position();
  float fastest = 0;
  for (int i = 0; i < 200; ++i) {
    body.addForce({0, -20000, 0});
    steps(1);
    fastest = std::max(fastest, body.velocity().magnitude());
  }
  EXPECT_LT(fastest, 10.0f);
  EXPECT_LT(body.velocity().magnitude(), 1.0f) << "comes to rest";
  EXPECT_LT(o.transform().position().y, start.y - 0.5f) << "down the barrier's face";
}

}  // namespace
}  // namespace physics_test
