// The game's bike costs the physics world no rebuild while it rides, flies or lies crashed,
// although its controller sets its centre of mass and switches its colliders every step and its
// visual wheels spin.

#include "bike/BikeAnimation.h"
#include "bike_fixture.h"

namespace {

using BikeRebuilds = BikeOnGround;

TEST_F(BikeRebuilds, NoneWhileRidingFlyingOrLyingCrashed) {
  const platform::PhysicsWorld& physics = platform::PhysicsWorld::of(engine);
  BikeAnimation* rider = bike->gameObject().getComponentInChildren<BikeAnimation>();
  ASSERT_NE(rider, nullptr);
  bike->accel = 0.5f;
  ride(1);
  struct Case {
    const char* name;
    void (*start)(BikeControl& bike, BikeAnimation& rider);
    bool movesTheCentre;
  };
  const Case cases[] = {
      {"riding", [](BikeControl&, BikeAnimation&) {}, false},
      // Both wheels off the ground, and landing: the centre of mass goes up and back down.
      {"flying",
       [](BikeControl& b, BikeAnimation&) {
         b.transform().setPosition(b.transform().position() + platform::Vec3{0, 3, 0});
       },
       true},
      // Thrown off: the ragdoll and the visual wheels' colliders switch on once (those rebuilds
      // come first), then the bike lies on its spinning wheels.
      {"lying crashed", [](BikeControl&, BikeAnimation& r) { r.BikeCrash(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start(*bike, *rider);
    ride(0.25f);
    const platform::PhysicsWorld::WorkCounts before = physics.workCounts();
    ride(1.5f);
    const platform::PhysicsWorld::WorkCounts& after = physics.workCounts();
    EXPECT_EQ(after.bodyBuilds, before.bodyBuilds);
    EXPECT_EQ(after.shapeBuilds, before.shapeBuilds);
    EXPECT_EQ(after.structureSyncs, before.structureSyncs);
    EXPECT_EQ(after.centreMoves > before.centreMoves, c.movesTheCentre);
  }
  EXPECT_TRUE(bike->crash);
  // Its visual wheels did spin, on colliders of their own.
  for (const WheelComponent& w : bike->wheels) {
    ASSERT_NE(w.wheel.get(), nullptr);
    EXPECT_TRUE(w.wheel.get()->getComponent<platform::Collider>()->enabled());
  }
}

}  // namespace
