/*
 * Drives a small two-wheeled bike through the physics world and checks its suspension, drive,
 * braking, steering and ground detection. The fixture hangs two wheel colliders under a box body;
 * a test sets torques, steering or velocity, lets time pass and reads back the body's motion and
 * the wheels' reports. Most expectations come from one resting height, worked out from the wheel's
 * radius and travel, so changing the bike's shape moves them all. The parameterised tests at the
 * end put a tilted slab under the front wheel to find which surfaces count as ground.
 */
#include <cmath>

#include "physics_fixture.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/wheel_collider.h"

namespace physics_test {
namespace {

// The game's bike in miniature: a 250 kg box on two wheels, roll locked.
class Wheels : public PhysicsTest {
 protected:
  static constexpr float kRadius = 0.3f;
  // Body centre over the ground at rest: top of travel 0.2 below it, half the 0.3 travel used.
  static constexpr float kRestHeight = 0.2f + kRadius + 0.3f * 0.5f;

  void SetUp() override {
    ground();
    // Starts 0.05 above the resting height of 0.65, so the bike has to sink onto its springs
    // before a test can rely on it; hence the opening seconds() in the tests.
    bike_ = &dynamicBox("Bike", {0, kRestHeight + 0.05f, 0}, {0.5f, 0.5f, 1.8f}, 250);
    // Both wheels lie on the centre line and give no support sideways, so an unlocked bike would
    // be free to fall over.
    bike_->setConstraints(RigidbodyConstraints::FreezeRotationZ);
    front_ = &wheel("Front", 0.7f);
    rear_ = &wheel("Rear", -0.7f);
  }
  WheelCollider& wheel(const char* name, float z) {
    GameObject& o = engine.world().createObject(name, &bike_->gameObject());
    o.transform().setLocalPosition({0, -0.2f, z});
    WheelCollider& w = o.addComponent<WheelCollider>();
    w.radius = kRadius;
    w.mass = 1000;
    w.suspensionSpring.spring = 35000;
    w.suspensionSpring.damper = 4000;
    return w;
  }
  void brakes(float torque) { front_->brakeTorque = rear_->brakeTorque = torque; }
  Vec3 position() const { return bike_->transform().position(); }
  // Takes in vertical motion as well, so the checks for a bike at rest also catch bouncing on the
  // springs.
  float speed() const { return bike_->velocity().magnitude(); }

  Rigidbody* bike_ = nullptr;
  WheelCollider* front_ = nullptr;
  WheelCollider* rear_ = nullptr;
};

TEST_F(Wheels, SettleAtTheTargetHeightWithoutCreeping) {
  brakes(3000);
  seconds(2);
  EXPECT_NEAR(position().y, kRestHeight, 0.01f);
  // The two wheels share out the body's 250 kg; their own mass setting of 1000 does not enter into
  // it.
  EXPECT_NEAR(front_->sprungMass() + rear_->sprungMass(), 250.0f, 1e-3f);
  Vec3 settled = position();
  float fastest = 0;
  for (int i = 0; i < 400; ++i) {  // 8 s more
    steps(1);
    // Tracks the peak because the distance check compares two moments only and would miss a bike
    // that rocks and returns.
    fastest = std::max(fastest, speed());
  }
  EXPECT_LT(distance(position(), settled), 1e-3f);
  EXPECT_LT(fastest, 1e-3f);  // no jitter
  WheelHit hit;
  ASSERT_TRUE(rear_->getGroundHit(hit));
  // Half the bike's weight on each wheel: 125 * 9.81 is about 1226 N.
  EXPECT_NEAR(hit.force, 125 * 9.81f, 5.0f);
  EXPECT_NEAR(hit.forwardSlip, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.sidewaysSlip, 0.0f, 1e-3f);
  EXPECT_EQ(hit.collider, engine.world().find("Ground")->getComponent<BoxCollider>());
}

TEST_F(Wheels, MotorTorqueDrivesForward) {
  seconds(1);
  rear_->motorTorque = 400;
  seconds(3);
  EXPECT_GT(position().z, 2.0f);
  EXPECT_GT(bike_->velocity().z, 1.5f);
  EXPECT_NEAR(position().x, 0.0f, 0.01f);
  EXPECT_GT(rear_->rpm(), 0.0f);
}

TEST_F(Wheels, BrakeTorqueStopsARollingBikeAndHoldsIt) {
  seconds(1);
  // Sets the body moving but not the wheels; the second that follows lets the ground bring them up
  // to speed before the brakes go on.
  bike_->setVelocity({0, 0, 15});
  seconds(1);
  brakes(3000);
  seconds(4);
  EXPECT_LT(speed(), 0.01f);
  float stoppedAt = position().z;
  seconds(2);
  EXPECT_NEAR(position().z, stoppedAt, 1e-3f);  // no roll back
  // Exactly zero: a braked wheel has to lock, not just slow down towards a stop.
  EXPECT_EQ(front_->rpm(), 0.0f);
}

TEST_F(Wheels, SteerAngleTurnsTowardsItsSign) {
  struct Case {
    float steer;
    float side;  // +1 right (+x), -1 left
  };
  for (Case c : {Case{15, 1}, Case{-15, -1}}) {
    SetUp();
    seconds(1);
    rear_->motorTorque = 400;
    front_->steerAngle = c.steer;
    seconds(3);
    // Multiplying by the side lets one comparison serve both directions: x = -2 with side -1 gives
    // 2.
    EXPECT_GT(position().x * c.side, 0.1f) << c.steer;
    EXPECT_GT(bike_->transform().forward().x * c.side, 0.1f) << c.steer;
    EXPECT_LT(angleBetween(bike_->transform().up(), Vec3::up()), 3.0f) << c.steer;
    engine.world().destroy(bike_->gameObject());
    engine.world().destroy(*engine.world().find("Ground"));
    steps(1);
  }
}

TEST_F(Wheels, FreeRollingRpmMatchesGroundSpeed) {
  for (float torque : {600.0f, -600.0f}) {
    SetUp();
    seconds(1);
    rear_->motorTorque = torque;
    seconds(3);
    rear_->motorTorque = 0;
    // Time without torque for the driven wheel to lose its slip, since the formula below holds for
    // pure rolling.
    seconds(1);
    float v = bike_->velocity().z;
    ASSERT_GT(std::fabs(v), 1.0f) << torque;
    // Metres per second over the circumference, times 60. At 3 m/s that is 3 / 1.885 * 60, about
    // 95 rpm; a bike driven backwards gives a negative value.
    float expected = v / (2 * kPi * kRadius) * 60;
    for (WheelCollider* w : {front_, rear_})
      EXPECT_NEAR(w->rpm(), expected, std::fabs(expected) * 0.03f) << torque << w->name();
    engine.world().destroy(bike_->gameObject());
    engine.world().destroy(*engine.world().find("Ground"));
    steps(1);
  }
}

TEST_F(Wheels, StayStableAtRaceSpeed) {
  // Its top is level with y = 0 and it runs from z = -100 to 2100, far more than the roughly 160 m
  // covered in two seconds at 80 m/s.
  staticBox("Track", {0, -0.5f, 1000}, {20, 1, 2200});
  seconds(1);
  bike_->setVelocity({0, 0, 80});
  // Spin is speed over radius, about 267 rad/s here, so that the wheels start out rolling and not
  // skidding.
  front_->setSpin(80 / kRadius);
  rear_->setSpin(80 / kRadius);
  rear_->motorTorque = 2000;
  // Both start on the wrong side of the expected 0.65, so the first step replaces them.
  float lowest = 10, highest = 0;
  for (int i = 0; i < 100; ++i) {
    steps(1);
    lowest = std::min(lowest, position().y);
    highest = std::max(highest, position().y);
  }
  EXPECT_GT(bike_->velocity().z, 75.0f);
  EXPECT_NEAR(lowest, kRestHeight, 0.03f);
  EXPECT_NEAR(highest, kRestHeight, 0.03f);
  EXPECT_NEAR(position().x, 0.0f, 0.01f);
  EXPECT_TRUE(front_->isGrounded() && rear_->isGrounded());
}

TEST_F(Wheels, RideATriangleMeshAsTheyRideABox) {
  // Hidden so that the mesh alone can carry the bike.
  engine.world().find("Ground")->setActive(false);
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  const int n = 40;  // 2 m cells from z = -10 to 150
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= 4; ++x) v.push_back({x * 2.0f - 4, 0, z * 4.0f - 10});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < 4; ++x) {
      // A row has 5 vertices, so a + 5 is the same corner one row further on. The first cell gives
      // 0, 5, 1 and 1, 5, 6, an order that turns both faces upwards.
      uint32_t a = z * 5 + x, b = a + 1, c = a + 5, d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  engine.world().createObject("Terrain").addComponent<MeshCollider>().setMesh(v, idx);
  seconds(1);
  EXPECT_NEAR(position().y, kRestHeight, 0.01f);
  // Three seconds at 40 m/s cover about 120 m, which keeps the bike on a mesh that ends at z =
  // 150.
  bike_->setVelocity({0, 0, 40});
  front_->setSpin(40 / kRadius);
  rear_->setSpin(40 / kRadius);
  float lowest = 10, highest = 0;
  for (int i = 0; i < 150; ++i) {  // across many triangle edges
    steps(1);
    lowest = std::min(lowest, position().y);
    highest = std::max(highest, position().y);
  }
  EXPECT_NEAR(lowest, kRestHeight, 0.01f);
  EXPECT_NEAR(highest, kRestHeight, 0.01f);
  EXPECT_NEAR(position().x, 0.0f, 0.01f);
}

TEST_F(Wheels, SwitchedOffWheelIsNotGroundedAndCarriesNothing) {
  seconds(1);
  front_->setEnabled(false);
  rear_->setEnabled(false);
  seconds(1);
  WheelHit hit;
  for (WheelCollider* w : {front_, rear_}) {
    EXPECT_FALSE(w->isGrounded());
    EXPECT_FALSE(w->getGroundHit(hit));
  }
  EXPECT_NEAR(position().y, 0.25f, 0.02f);  // down on its own box
  // Lying on its box, the body holds the wheel mounts 0.05 above the ground, less than a wheel's
  // radius, so the springs have to lift it 0.4 back to its resting height.
  rear_->setEnabled(true);
  front_->setEnabled(true);
  seconds(2);
  EXPECT_NEAR(position().y, kRestHeight, 0.01f);
  EXPECT_TRUE(rear_->getGroundHit(hit));
}

TEST_F(Wheels, AirborneWheelReportsNoGround) {
  // A wheel reaches 0.6 below its mount, 0.3 of travel and 0.3 of radius, so from here it ends
  // more than 4 m short of the ground.
  bike_->transform().setPosition({0, 5, 0});
  steps(1);
  EXPECT_FALSE(front_->isGrounded());
  WheelHit hit;
  EXPECT_FALSE(front_->getGroundHit(hit));
}

// A surface under the front wheel, tilted against the wheel's axis; the bike itself tilted too.
struct GroundCase {
  float bikePitch;    // degrees; 90 stands the bike on its tail
  float surfaceTilt;  // degrees between the surface's normal and the wheel's axis
  bool ground;
};

class WheelGround : public Wheels, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(WheelGround, OnlySurfacesFacingTheAxisAndTheSkyAreGround) {
  const GroundCase c = GetParam();
  Quat pose = Quat::euler(c.bikePitch, 0, 0);
  bike_->transform().setPositionAndRotation({0, 10, 0}, pose);
  // Read after the bike has been posed, because the slab is placed along the wheel's tilted axis.
  const Vec3 up = front_->transform().up();
  // Half the slab's thickness brings its near face to 0.35 from the mount, well within the wheel's
  // reach of 0.6, so a refusal comes from the angle and not from distance.
  GameObject& slab = staticBox("Slab", front_->transform().position() - up * 0.45f, {2, 0.2f, 1});
  // Tilting within the bike's own frame keeps surfaceTilt relative to the wheel's axis at whatever
  // pitch.
  slab.transform().setRotation(pose * Quat::euler(c.surfaceTilt, 0, 0));
  steps(1);
  WheelHit hit;
  EXPECT_EQ(front_->isGrounded(), c.ground);
  EXPECT_EQ(front_->getGroundHit(hit), c.ground);
  if (c.ground) {
    EXPECT_LT(hit.force, 250 * 9.81f * 4);  // no kick from a tilted hit
  }
}

// The 85 degree pitches square the slab to the wheel's axis, so they fail on facing the sky alone;
// the 70 degree tilts lean away from both. Pitching by 30 still passes.
INSTANTIATE_TEST_SUITE_P(Tilts, WheelGround,
                         ::testing::Values(GroundCase{0, 0, true}, GroundCase{0, 20, true},
                                           GroundCase{30, 0, true}, GroundCase{0, 70, false},
                                           GroundCase{0, -70, false},
                                           // on its tail against a barrier's inner face
                                           GroundCase{-85, 0, false}, GroundCase{85, 0, false}));

}  // namespace
}  // namespace physics_test
