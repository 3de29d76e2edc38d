// A computer rider in trouble is put back on the road at the lap point it reached.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "bike/BikeControl.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "content/track/track_geometry.h"
#include "content/track_scene.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "shared/WaypointContainer.h"
#include "standings/RiderRecovery.h"

using platform::Vec3;

namespace {

// Two bikes on the test track: the rider, driven here with its recovery, and another one parked.
class RiderInTrouble : public ::testing::Test {
 protected:
  // The process id in the file name keeps test processes running side by side from overwriting
  // each other's scene. The second bike waits 50 units below the origin, out of the rider's way.
  void SetUp() override {
    content::registerAll();
    auto scene = std::filesystem::temp_directory_path() /
                 ("kestrova-recovery-" + std::to_string(::getpid()) + ".json");
    std::ofstream(scene) << R"({"objects": [
      {"name": "T", "generate": {"type": "track", "track": "tracks/testtrack.json", "levelLimits": false}},
      {"name": "Rider", "prefab": "prefabs/bike.json",
       "override": [{"type": "BikeControl", "fields": {"activeControl": true, "isai": true}}]},
      {"name": "Other", "prefab": "prefabs/bike.json", "position": [0, -50, 0],
       "override": [{"type": "BikeControl", "fields": {"activeControl": true, "isai": true}}]}]})";
    content::SceneLoader loader(KESTROVA_SOURCE_DIR "/content");
    loader.load(engine.world(), scene.string());
    std::filesystem::remove(scene);
    bike = engine.world().findPath("/Rider")->getComponent<BikeControl>();
    other = engine.world().findPath("/Other")->getComponent<BikeControl>();
    waypoints = engine.world().findObjectOfType<WaypointContainer>();
    ASSERT_NE(waypoints, nullptr);
    // Read from the same track file with the same levelLimits setting as the scene, so lap
    // distances measured here fit the road the bikes ride on.
    track = content::trackGeometry(KESTROVA_SOURCE_DIR "/content", "tracks/testtrack.json", false);
  }
  // Puts a bike 0.75 above the road at a lap distance, facing along the lap, then shifts it by the
  // offset. Dividing by 2.7 turns the bike's speed figure into units per second: 40 becomes about
  // 14.8, which carries it from 150 to about 165 in a second. Clearing the spin keeps earlier
  // motion out of the new start.
  void place(BikeControl& b, float distance, Vec3 offset, float speed = 0) {
    content::Pose p = track->poseAt(distance);
    b.transform().setPositionAndRotation(p.position + p.up * 0.75f + offset, p.rotation());
    auto* body = b.gameObject().getComponent<platform::Rigidbody>();
    body->setVelocity(p.forward * (speed / 2.7f));
    body->setAngularVelocity({});
  }
  // Frames with the rider's recovery run as its driver runs it, the bike given `throttle`.
  void run(float seconds, float throttle) {
    // Recovery is updated before each frame with a fixed step of 1/60 s, so 2.5 s means 150
    // updates.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      bike->accel = throttle;
      recovery.update(*bike, *waypoints, currentWaypoint, 1.0f / 60);
      engine.frame();
    }
  }
  // Measured on the ground plane only, so height above or below the road does not count.
  float offLine() const {
    const Vec3 p = bike->transform().position();
    const Vec3 c = track->poseAt(track->distanceOf(p)).position;
    return std::hypot(p.x - c.x, p.z - c.z);
  }
  // Yaw is measured from +z, hence atan2 of x over z, turned into degrees. deltaAngle takes the
  // short way round, so 359 and 1 are 2 degrees apart.
  float headingOffLap() const {
    const Vec3 p = bike->transform().position();
    const Vec3 f = track->poseAt(track->distanceOf(p)).forward;
    const float lap = std::atan2(f.x, f.z) * 57.29578f;
    return std::fabs(platform::mathf::deltaAngle(lap, bike->transform().eulerAngles().y));
  }

  platform::Engine engine;
  BikeControl* bike = nullptr;
  BikeControl* other = nullptr;
  WaypointContainer* waypoints = nullptr;
  std::shared_ptr<const content::TrackGeometry> track;
  RiderRecovery recovery;
  int currentWaypoint = 0;
};

TEST_F(RiderInTrouble, IsPutBackOnTheRoadAtItsLapPointFacingAlongTheLap) {
  struct Case {
    const char* name;
    float seconds;  // how long it is left in trouble
    float throttle;
    Vec3 thrown;       // where it is moved once it has ridden a little
    bool resetBefore;  // reset within `seconds`
  };
  // Half the road's width plus 25 puts the rider well beyond the edge.
  const Vec3 aside = track->poseAt(200).right * (track->plan.roadWidth / 2 + 25);
  for (Case c : {Case{"off the road 1.5 s: not yet", 1.5f, 0.3f, aside, false},
                 Case{"off the road 2.5 s", 2.5f, 0.3f, aside, true},
                 Case{"below the track", 0.2f, 0, {0, -12, 0}, true},
                 Case{"standing on the road 4.5 s", 4.5f, 0, {}, true}}) {
    SCOPED_TRACE(c.name);
    // A fresh recovery for each case, so that time spent in trouble earlier does not count towards
    // the next reset.
    recovery = RiderRecovery();
    place(*bike, 150, {}, 40);
    run(1, 0.5f);  // it has reached about 165 m
    const float reached = track->distanceOf(bike->transform().position());
    const int before = recovery.resets();
    // Placed with no speed at the lap point it has reached, only shifted by the offset. With a
    // zero offset and no throttle it simply stands on the road.
    place(*bike, track->distanceOf(bike->transform().position()), c.thrown);
    run(c.seconds, c.throttle);
    // Together the rows bracket the waiting times: off the road, 1.5 s is too short and 2.5 s is
    // enough, while a fall below the track is answered within 0.2 s, or 12 frames. Exactly one
    // reset is allowed, so it must not repeat.
    EXPECT_EQ(recovery.resets() - before, c.resetBefore ? 1 : 0);
    if (!c.resetBefore) continue;
    run(0.1f, 0);
    EXPECT_LT(offLine(), 1.0f) << "on the centre line";
    EXPECT_LT(headingOffLap(), 5.0f);
    // The reset must bring the rider back near the point it had reached, not to the start of the
    // lap.
    EXPECT_NEAR(track->distanceOf(bike->transform().position()), reached, 25.0f);
    EXPECT_LT(bike->transform().up().y, 1.01f);
    EXPECT_GT(bike->transform().up().y, 0.95f) << "upright";
  }
}

TEST_F(RiderInTrouble, ComesBackClearOfABikeStandingAtItsLapPoint) {
  place(*bike, 150, {}, 40);
  run(1, 0.5f);
  const float reached = track->distanceOf(bike->transform().position());
  place(*other, reached, {});
  // Dropped below the very point where the other bike stands, so a plain reset would put one bike
  // into the other.
  place(*bike, reached, {0, -12, 0});
  run(0.2f, 0);
  ASSERT_EQ(recovery.resets(), 1);
  const Vec3 a = bike->transform().position(), b = other->transform().position();
  // Four units apart while still within one unit of the centre line means the rider was moved
  // along the lap, not to the side.
  EXPECT_GE(std::hypot(a.x - b.x, a.z - b.z), 4.0f);
  EXPECT_LT(offLine(), 1.0f);
}

}  // namespace
