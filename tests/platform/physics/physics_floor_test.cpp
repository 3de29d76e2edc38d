// The physics floor runs whatever it is given, casts the rays it is asked for, and its bodies
// follow their route (its speed is a benchmark's business, not a test's).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/physics_floor.h"

namespace {

using namespace platform;

// A 200 m x 200 m ground of two triangles at y = 0 and a wall across +z at z = 60.
struct Scene {
  Mesh ground, wall;
  Scene() {
    ground.vertices = {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}};
    ground.indices = {0, 2, 1, 0, 3, 2};
    wall.vertices = {{-100, 0, 60}, {100, 0, 60}, {100, 5, 60}, {-100, 5, 60}};
    wall.indices = {0, 1, 2, 0, 2, 3};
  }
};

// A square loop of 100 m sides round the origin, a point every 10 m, as a track's waypoints.
FloorDriving squareLoop() {
  FloorDriving d;
  const Vec3 corners[] = {{-50, 0, 50}, {50, 0, 50}, {50, 0, -50}, {-50, 0, -50}};
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < 10; ++k) {
      const float t = static_cast<float>(k) / 10;
      const Vec3 a = corners[side], b = corners[(side + 1) % 4];
      d.route.push_back(a + (b - a) * t);
    }
  d.speed = 15;
  return d;
}

TEST(PhysicsFloor, CastsTheRaysAskedForEachStepAndReportsARate) {
  Scene s;
  FloorBody bike;
  bike.position = {-50, 0.75f, 0};
  FloorBody turned = bike;
  turned.position = {-40, 0.75f, -10};
  turned.rotation = Quat::euler(0, 90, 0);
  const FloorDriving loop = squareLoop();
  struct Case {
    const char* name;
    std::vector<const Mesh*> meshes;
    std::vector<FloorBody> bodies;
    double raysPerStep;
    FloorDriving driving;
  };
  const Case cases[] = {
      {"nothing at all", {}, {}, 0, {}},
      {"rays asked of no bodies", {}, {}, 10, {}},
      {"bodies falling in empty space", {}, {bike, turned}, 4, {}},
      {"riding straight into the wall", {&s.ground, &s.wall}, {bike, turned}, 4, {}},
      {"round a loop with obstacle probes", {&s.ground, &s.wall}, {bike, turned}, 18, loop},
      {"a fraction of a ray a step carries over", {&s.ground}, {bike, turned}, 7.5, loop},
      {"more rays than one fan of probes", {&s.ground}, {bike}, 20, loop},
      {"fewer rays than the suspension needs", {&s.ground}, {bike, turned}, 1, {}},
      {"no rays: resting on the box", {&s.ground}, {bike}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FloorResult r = measurePhysicsFloor(c.meshes, c.bodies, c.raysPerStep, 2.0, c.driving);
    EXPECT_TRUE(std::isfinite(r.simSecondsPerCpuSecond));
    EXPECT_GT(r.simSecondsPerCpuSecond, 0.0);
    EXPECT_EQ(r.steps, 100);
    const double asked = c.bodies.empty() ? 0 : c.raysPerStep * static_cast<double>(r.steps);
    EXPECT_NEAR(static_cast<double>(r.rays), asked, 1.0);
  }
}

TEST(PhysicsFloor, BodiesRideRoundTheirRoute) {
  Scene s;
  FloorBody a, b;
  a.position = {-50, 0.75f, 0};
  b.position = {-50, 0.75f, -10};
  const FloorDriving loop = squareLoop();
  // Half a minute is more than one lap of the loop at 15 m/s.
  const FloorResult r = measurePhysicsFloor({&s.ground}, {a, b}, 18, 30.0, loop);
  EXPECT_EQ(r.onRoute, 2);
  // A route a kilometre away cannot be reached before they ride off the ground.
  FloorDriving away = loop;
  for (Vec3& p : away.route) p.x += 1000;
  EXPECT_EQ(measurePhysicsFloor({&s.ground}, {a, b}, 18, 30.0, away).onRoute, 0);
}

}  // namespace
