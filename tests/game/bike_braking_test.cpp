// Slowing down: a shut throttle (engine braking) and a full brake, as a rider lives with them.

#include <algorithm>
#include <cmath>

#include "bike_fixture.h"

using platform::Vec3;
using platform::mathf::deltaAngle;

namespace {

// How far the bike's heading is from the way it travels, and how far it leans, in degrees.
struct Attitude {
  float offPath;
  float roll;
};

class Slowing : public BikeOnGround {
 protected:
  // Rolling along +z at `speed` in top gear, wheels turning with the ground, throttle open.
  void rollingAt(float speed) {
    ride(1.5f);
    bike->currentGear = 5;
    moving(speed);
    for (auto* w : {&front(), &rear()}) w->setSpin(speed / 2.7f / w->radius);
  }
  Attitude attitude() const {
    const Vec3 v = body->velocity();
    const float travel = std::atan2(v.x, v.z) * 57.2958f;
    return {std::fabs(deltaAngle(travel, bike->transform().eulerAngles().y)),
            std::fabs(deltaAngle(0, bike->transform().eulerAngles().z))};
  }
  // Steers as a rider does, towards a point `ahead` metres on along a circle about `centre`
  // (clockwise from above, a right-hander).
  void steerRound(Vec3 centre, float radius, float ahead) {
    const Vec3 p = bike->transform().position();
    const float at = std::atan2(p.x - centre.x, p.z - centre.z) - ahead / radius;
    const Vec3 target{centre.x + radius * std::sin(at), p.y, centre.z + radius * std::cos(at)};
    const Vec3 local = bike->transform().inverseTransformDirection((target - p).normalized());
    bike->steer = std::clamp(1.5f * local.x, -1.0f, 1.0f);
  }
};

TEST_F(Slowing, ShuttingTheThrottleFrom180SlowsTheBikeAlongItsPathWithoutLockingAWheel) {
  struct Case {
    const char* name;
    float radius;  // 0: a straight
  };
  for (Case c : {Case{"straight", 0}, Case{"60 m right-hander", 60}}) {
    SCOPED_TRACE(c.name);
    body->setVelocity({});
    body->setAngularVelocity({});
    bike->transform().setPositionAndRotation({0, 0.75f, 0}, platform::Quat::identity());
    bike->steer = 0;
    bike->accel = 0;
    rollingAt(180);
    const Vec3 centre = bike->transform().position() + Vec3{c.radius, 0, 0};
    bike->accel = 0;
    Attitude worst{0, 0};
    float slowestRear = 1;  // the rear wheel's surface speed over the ground speed
    for (int f = 0; f < 60 * 20 && (f < 10 || bike->speed > 20); ++f) {
      if (c.radius > 0) steerRound(centre, c.radius, 20);
      engine.frame();
      if (f < 10) continue;
      const Attitude a = attitude();
      worst = {std::max(worst.offPath, a.offPath), std::max(worst.roll, a.roll)};
      slowestRear =
          std::min(slowestRear, rear().spin() * rear().radius / body->velocity().magnitude());
      ASSERT_FALSE(bike->crash);
    }
    EXPECT_LE(bike->speed, 20) << "engine braking brings it down within 20 s";
    EXPECT_LT(worst.offPath, 10);
    EXPECT_LT(worst.roll, 5);
    EXPECT_GT(slowestRear, 0.5f) << "the rear wheel keeps turning";
    EXPECT_FLOAT_EQ(front().brakeTorque, 0);
    RecordProperty(std::string("worst_off_path_") + (c.radius > 0 ? "bend" : "straight"),
                   std::to_string(worst.offPath));
  }
}

TEST_F(Slowing, AFullBrakeFrom150StopsWithin60MetresStraight) {
  rollingAt(150);
  const Vec3 start = bike->transform().position();
  bike->accel = -1;
  float worstHeading = 0;
  int frames = 0;
  for (; frames < 60 * 10 && (frames < 10 || bike->speed > 0.5f); ++frames) {
    engine.frame();
    worstHeading =
        std::max(worstHeading, std::fabs(deltaAngle(0, bike->transform().eulerAngles().y)));
  }
  bike->accel = 0;  // held back at rest would reverse
  const float distance = platform::distance(bike->transform().position(), start);
  EXPECT_LT(bike->speed, 0.5f);
  EXPECT_LT(distance, 60) << "measured 57 m";
  EXPECT_GT(distance, 40) << "no harder than the tyres allow";
  EXPECT_LT(worstHeading, 10);
  EXPECT_LT(attitude().roll, 5);
  RecordProperty("stopping_distance_m", std::to_string(distance));
  RecordProperty("stopping_time_s", std::to_string(frames / 60.0f));
}

}  // namespace
