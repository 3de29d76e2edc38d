// The physics floor runs whatever it is given and reports a rate (its speed is a benchmark's
// business, not a test's).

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

TEST(PhysicsFloor, ReportsAPositiveRateForAnySetUp) {
  Scene s;
  FloorBody bike;
  bike.position = {0, 0.75f, 0};
  FloorBody turned = bike;
  turned.position = {10, 0.75f, 0};
  turned.rotation = Quat::euler(0, 90, 0);
  FloorDriving loop;
  loop.route = {{0, 0, 40}, {40, 0, 40}, {40, 0, -40}, {-40, 0, -40}};
  struct Case {
    const char* name;
    std::vector<const Mesh*> meshes;
    std::vector<FloorBody> bodies;
    int rays;
    FloorDriving driving;
  };
  const Case cases[] = {
      {"nothing at all", {}, {}, 0, {}},
      {"bodies falling in empty space", {}, {bike, turned}, 2, {}},
      {"riding straight into the wall", {&s.ground, &s.wall}, {bike, turned}, 2, {}},
      {"round a loop with obstacle probes", {&s.ground, &s.wall}, {bike, turned}, 9, loop},
      {"more rays than one fan of probes", {&s.ground}, {bike}, 20, loop},
      {"no rays: resting on the box", {&s.ground}, {bike}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double rate = measurePhysicsFloor(c.meshes, c.bodies, c.rays, 2.0, c.driving);
    EXPECT_TRUE(std::isfinite(rate));
    EXPECT_GT(rate, 0.0);
  }
}

}  // namespace
