// Physical sanity rides: what a player would notice if the bike's model were wrong.

#include <cmath>

#include "bike_fixture.h"
#include "content/register_content.h"
#include "content/track/track_geometry.h"
#include "content/track_scene.h"
#include "platform/core/random.h"

using platform::Vec3;

namespace {

// True only if no component is NaN or infinite.
bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Lets the bike settle on its wheels, then holds full throttle for 40 s. Speed is compared before
// and after 5 more seconds, so a bike still accelerating or surging by over 2 % fails.
TEST_F(BikeOnGround, FullThrottleRunsUpTheGearsToASteadyTopSpeed) {
  ride(0.5f);
  bike->accel = 1;
  ride(40);
  float settled = bike->speed;
  ride(5);
  EXPECT_EQ(bike->currentGear, 5);
  EXPECT_LT(bike->speed, bike->bikeSetting.LimitForwardSpeed);
  EXPECT_GT(bike->speed, 120);
  EXPECT_NEAR(bike->speed, settled, 0.02f * settled) << "steady";
  // deltaAngle brings the roll into a signed range, so an Euler angle of 359.5 counts as half a
  // degree of lean and not as nearly a full turn.
  EXPECT_NEAR(platform::mathf::deltaAngle(bike->transform().eulerAngles().z, 0), 0, 1.0f);
}

TEST_F(BikeOnGround, FullSteerAtEightyCirclesWithoutFlippingOrTakingOff) {
  ride(0.5f);
  // The run-up below is limited to 30 s of game time; a bike that can't reach 80 fails the
  // assertion after it instead of looping for ever.
  bike->accel = 1;
  while (bike->speed < 80 && engine.time().time() < 30) engine.frame();
  ASSERT_GE(bike->speed, 80);
  bike->steer = 1;
  float turned = 0, lastHeading = bike->transform().eulerAngles().y;
  int airborne = 0, frames = 0;
  Vec3 minP = bike->transform().position(), maxP = minP;
  for (; frames < 60 * 20; ++frames) {
    bike->accel = bike->speed < 80 ? 1.0f : 0.0f;  // hold about 80
    engine.frame();
    float h = bike->transform().eulerAngles().y;
    // Adds up signed changes from frame to frame, which keeps the total right across the wrap:
    // from 359 to 1 adds 2, not −358. A single heading could never show more than one turn.
    turned += platform::mathf::deltaAngle(lastHeading, h);
    lastHeading = h;
    if (!bike->grounded) ++airborne;
    Vec3 p = bike->transform().position();
    // Height is left out, as only the extent on the ground is needed for the circle.
    minP = {std::min(minP.x, p.x), 0, std::min(minP.z, p.z)};
    maxP = {std::max(maxP.x, p.x), 0, std::max(maxP.z, p.z)};
    ASSERT_LT(std::fabs(platform::mathf::deltaAngle(bike->transform().eulerAngles().z, 0)), 30)
        << "flipped at frame " << frames;
  }
  EXPECT_GT(turned, 360) << "a full circle to the right";
  // Over the 1200 frames this allows fewer than 24 off the ground, or 0.4 s in total.
  EXPECT_LT(airborne, frames / 50) << "stays on the ground";
  // The longer side of the box around the path stands for the diameter, and includes any drift of
  // the circle.
  float diameter = std::max(maxP.x - minP.x, maxP.z - minP.z);
  EXPECT_GT(diameter, 10);
  EXPECT_LT(diameter, 250);
  RecordProperty("turning_circle_m", std::to_string(diameter));
}

// The bike on the test track, from its pole slot.
class BikeOnTestTrack : public ::testing::Test {
 protected:
  // The scene file carries the process id, so test processes running side by side don't overwrite
  // each other's, and it is deleted as soon as it is loaded.
  void SetUp() override {
    content::registerAll();
    auto scene = std::filesystem::temp_directory_path() /
                 ("kestrova-track-" + std::to_string(::getpid()) + ".json");
    std::ofstream(scene) << R"({"objects": [
      {"name": "T", "generate": {"type": "track", "track": "tracks/testtrack.json", "levelLimits": false}},
      {"name": "Bike", "prefab": "prefabs/bike.json",
       "override": [{"type": "BikeControl", "fields": {"activeControl": true, "isai": true}}]}]})";
    content::SceneLoader loader(KESTROVA_SOURCE_DIR "/content");
    loader.load(engine.world(), scene.string());
    std::filesystem::remove(scene);
    bike = engine.world().findObjectOfType<BikeControl>();
    body = bike->gameObject().getComponent<platform::Rigidbody>();
    track = content::trackGeometry(KESTROVA_SOURCE_DIR "/content", "tracks/testtrack.json", false);
  }
  // Puts the bike 0.75 above the road along the road's own up direction, so it also fits banked or
  // sloping stretches. Speed is in the controller's units: 60 becomes 60 / 2.7, about 22 m/s.
  void placeAt(float distance, float speed) {
    content::Pose p = track->poseAt(distance);
    bike->transform().setPositionAndRotation(p.position + p.up * 0.75f, p.rotation());
    body->setVelocity(p.forward * (speed / 2.7f));
  }
  // How far the bike is off the road's centre line, across it.
  float offCentre() const {
    Vec3 p = bike->transform().position();
    // Both points are flattened to height 0, so being in the air over the road does not count as
    // being off it.
    return platform::distance(Vec3{p.x, 0, p.z}, [&] {
      Vec3 c = track->poseAt(track->distanceOf(p)).position;
      return Vec3{c.x, 0, c.z};
    }());
  }

  platform::Engine engine;
  BikeControl* bike = nullptr;
  platform::Rigidbody* body = nullptr;
  std::shared_ptr<const content::TrackGeometry> track;
};

TEST_F(BikeOnTestTrack, TheJumpLandsAndTheBikeRecoversUpright) {
  ASSERT_FALSE(track->plan.ramps.empty());
  // Starts 40 m short of the ramp at about 22 m/s, so take-off comes after roughly two of the six
  // seconds, leaving time to land and settle.
  placeAt(track->plan.ramps[0].distance - 40, 60);
  engine.frame();
  bool leftGround = false;
  for (int i = 0; i < 60 * 6; ++i) {
    bike->accel = bike->speed < 60 ? 1.0f : 0.0f;
    engine.frame();
    // Latches, because the bike is expected to be back on the ground when the loop ends.
    leftGround |= !bike->grounded;
  }
  EXPECT_TRUE(leftGround) << "the ramp throws the bike";
  EXPECT_TRUE(bike->grounded);
  EXPECT_NEAR(platform::mathf::deltaAngle(bike->transform().eulerAngles().z, 0), 0, 5.0f);
  EXPECT_LT(offCentre(), track->plan.roadWidth) << "landed on the track";
}

// The fixed seed repeats the same inputs on each run, so a failing frame number can be reached
// again.
TEST_F(BikeOnTestTrack, TenMinutesOfRandomInputsStayFiniteAndOnTheTrack) {
  placeAt(0, 0);
  platform::Random rng(20261222);
  float held = 0;
  float maxOff = 0;
  for (int frame = 0; frame < 60 * 600; ++frame) {
    // Each set of inputs is held for 0.2 to 2 s, long enough for the bike to respond before the
    // next one.
    if (held <= 0) {
      bike->accel = rng.range(-1.0f, 1.0f);
      bike->steer = rng.range(-1.0f, 1.0f);
      bike->brake = rng.range(0, 10) == 0;
      bike->shift = rng.range(0, 5) == 0;
      held = rng.range(0.2f, 2.0f);
    }
    held -= 1.0f / 60;
    engine.frame();
    Vec3 p = bike->transform().position();
    ASSERT_TRUE(finite(p) && finite(body->velocity()) && std::isfinite(bike->motorRPM))
        << "frame " << frame;
    ASSERT_GT(p.y, -60) << "fell through the world at frame " << frame << " at " << p.x << ", "
                        << p.z << ", " << offCentre() << " m off the centre line, lap distance "
                        << track->distanceOf(p);
    maxOff = std::max(maxOff, offCentre());
  }
  // The limit is half the road's width plus 4 m, measured from the centre line.
  EXPECT_LT(maxOff, track->plan.roadWidth / 2 + 4) << "the barriers keep it on the track";
}

}  // namespace
