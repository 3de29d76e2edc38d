/*
 * Checks BikeControl on real wheel physics: set-up, gearbox, brakes, speed limits, steering, boost
 * and self-righting. Tests write the rider's inputs straight into the bike, then advance either
 * the whole engine with ride and frame, or the controller with controllerStep, counted as 0.02 s.
 * Results are read from the bike's fields and the two wheel colliders. Because a gear change
 * blocks the next one for a time, tests that need a second change clear shiftDelay or wait. The
 * last tests turn isai off so that keys, touch controls and the loss of control take effect.
 */
#include "bike_fixture.h"
#include "platform/input/input.h"
#include "platform/physics/wheel_collider.h"

#include <cmath>

using platform::Vec3;

namespace {

TEST_F(BikeOnGround, SetUpMakesBothPhysicsWheelsOnTheCentreLine) {
  EXPECT_EQ(front().gameObject().name(), "wheelFrontWheelCollider");
  EXPECT_EQ(rear().gameObject().name(), "wheelBackWheelCollider");
  EXPECT_FLOAT_EQ(front().transform().localPosition().x, 0);
  EXPECT_FLOAT_EQ(front().radius, 0.3f);
  EXPECT_FLOAT_EQ(front().mass, 1000);
  EXPECT_FLOAT_EQ(front().suspensionDistance, 0.2f);
  EXPECT_FLOAT_EQ(front().suspensionSpring.spring, 35000);
  EXPECT_FLOAT_EQ(front().sidewaysFriction.extremumSlip, 0.2f);
  // Index 0 is the front wheel, which steers, and index 1 the rear, which drives; other tests rely
  // on this order.
  EXPECT_TRUE(bike->wheels[1].drive);
  EXPECT_FALSE(bike->wheels[0].drive);
  EXPECT_FLOAT_EQ(bike->wheels[0].maxSteer, 30);
  EXPECT_FALSE(bike->NeutralGear) << "an automatic gearbox has no neutral";
  EXPECT_NE(engine.world().findPath("/Bike/All Contact Particles"), nullptr);
  ride(1.1f);
  EXPECT_FLOAT_EQ(bike->bikeSetting.stiffness, 4) << "raised one second after set-up";
  EXPECT_FLOAT_EQ(front().forwardFriction.stiffness, 4);
}

TEST_F(BikeOnGround, StandsStillOnEngineBrakingAndSettlesOnItsSuspension) {
  ride(3);
  EXPECT_LT(bike->speed, 0.1f);
  EXPECT_TRUE(bike->grounded);
  // Throttle 0 without the brake: the engine drags the wheel it drives with its 3000 N·m, as far
  // as that wheel's tyre passes it at its peak grip under its load.
  platform::WheelHit hit;
  ASSERT_TRUE(rear().getGroundHit(hit));
  // Grip times load gives a force, and the radius turns it into a torque: stiffness 4 under 2000 N
  // on a 0.3 m wheel would pass 2400 N·m. The assertion after it makes sure the tyre, not the
  // engine's 3000, sets the limit being tested.
  const float passed = rear().forwardFriction.stiffness * hit.force * rear().radius;
  ASSERT_LT(passed, 3000) << "a tyre passes less than the engine's drag";
  EXPECT_NEAR(rear().brakeTorque, passed, 0.02f * passed);
  EXPECT_FLOAT_EQ(front().brakeTorque, 0) << "the engine does not drive the front wheel";
  EXPECT_NEAR(bike->transform().eulerAngles().z, 0, 0.5f);
}

TEST_F(BikeOnGround, FirstThrottleShiftsIntoFirstAndTheNextShiftWaitsASecond) {
  ride(0.5f);
  bike->accel = 1;
  controllerStep();
  EXPECT_EQ(bike->currentGear, 1);
  float t = static_cast<float>(engine.time().timeSinceLevelLoad());
  // shiftDelay is a moment in level time, not a duration: a shift at 0.52 s stores 1.52. That is
  // why other tests can write 0 to allow a change at once.
  EXPECT_NEAR(bike->shiftDelay, t + 1, 1e-4);
  bike->ShiftUp();
  EXPECT_EQ(bike->currentGear, 1) << "within the shift delay";
}

TEST_F(BikeOnGround, RidesForwardAndChangesUp) {
  ride(0.5f);
  bike->accel = 1;
  ride(6);
  EXPECT_GT(bike->speed, 40);
  EXPECT_GE(bike->currentGear, 2);
  EXPECT_GT(bike->transform().position().z, 20) << "forward is +z";
  EXPECT_NEAR(bike->transform().position().x, 0, 1.0f);
  EXPECT_NEAR(bike->transform().eulerAngles().z, 0, 1.0f) << "kept upright";
}

TEST_F(BikeOnGround, HoldingBackAtRestReversesUnderTheNegativeRatio) {
  ride(0.5f);
  bike->accel = 1;
  controllerStep();  // into gear 1
  // Drops the one-second wait after the change into first, so that reverse can be selected
  // straight away.
  bike->shiftDelay = 0;
  bike->accel = -1;
  ride(3);
  EXPECT_EQ(bike->currentGear, 0);
  EXPECT_TRUE(bike->Backward);
  EXPECT_LT(rear().motorTorque, 0) << "T = curTorque x -10 x efficiency";
  // speed carries no sign, so the direction of travel has to come from the velocity along the
  // bike's forward axis.
  EXPECT_LT(platform::dot(body->velocity(), bike->transform().forward()), -0.5f);
  EXPECT_LE(bike->speed, 65);
}

TEST_F(BikeOnGround, UnderPowerTheSpeedLimitsHoldWithoutOvershoot) {
  // Reverse's -10 ratio spins the rear wheel far past the ground; cut at the limit, the wheel
  // used to drive the bike on to 76 against a limit of 60.
  struct Case {
    const char* name;
    float throttle;
    float limit;  // the limit the case sets, in its direction
  };
  for (Case c : {Case{"reverse", -1, 60}, Case{"forward at a speed gate's 87", 1, 87}}) {
    SCOPED_TRACE(c.name);
    // The reverse case leaves the bike rolling backwards, so both velocities are cleared before
    // the next one.
    body->setVelocity({});
    body->setAngularVelocity({});
    ride(1);
    bike->accel = 1;
    controllerStep();  // into gear 1
    bike->shiftDelay = 0;
    // Reverse runs with the forward limit far away at 220, so that limit cannot be what holds it
    // to 60.
    bike->bikeSetting.LimitForwardSpeed = c.throttle > 0 ? c.limit : 220;
    float top = 0;
    for (int f = 0; f < 60 * 20; ++f) {
      bike->accel = c.throttle;
      engine.frame();
      // The highest speed over the whole 20 s is kept, since an overshoot that later settles would
      // not show in the final speed.
      top = std::max(top, bike->speed);
    }
    EXPECT_LT(top, c.limit + 1.5f);
    EXPECT_GT(bike->speed, c.limit - 5) << "it gets there";
    EXPECT_EQ(bike->currentGear == 0, c.throttle < 0);
  }
}

TEST_F(BikeOnGround, ThrottleBackWhileMovingBrakesEveryWheel) {
  ride(0.5f);
  bike->accel = 1;
  ride(5);
  // The bike must be under way in second or higher: from first at rest the same input selects
  // reverse instead of braking.
  ASSERT_GE(bike->currentGear, 2);
  bike->accel = -1;
  ride(0.1f);
  EXPECT_FLOAT_EQ(front().brakeTorque, 8000);
  EXPECT_FLOAT_EQ(rear().brakeTorque, 8000);
  EXPECT_FLOAT_EQ(bike->wantedRPM, 0);
  EXPECT_FLOAT_EQ(rear().motorTorque, 0);
  // Taken after 0.1 s of braking. The front wheel must still be turning forwards here, because the
  // check below allows a tenth of this value and could not pass with zero.
  float before = bike->speed, spin = front().rpm();
  ride(1);
  EXPECT_LT(bike->speed, before - 10) << "the bike slows down";
  EXPECT_LT(std::fabs(front().rpm()), 0.1f * spin) << "the braked wheels lock and stop turning";
}

TEST_F(BikeOnGround, HandBrakeWithThrottleBrakesOnlyTheRearAndLetsItSlide) {
  ride(0.5f);
  moving(40);
  bike->currentGear = 2;
  // An arbitrary mark: if a step wrote to the front brake at all, 123 would be gone.
  front().brakeTorque = 123;
  bike->slip = 1;
  bike->brake = true;
  bike->accel = 1;
  for (int i = 0; i < 100; ++i) controllerStep();
  EXPECT_FLOAT_EQ(front().brakeTorque, 123) << "the front keeps its brake torque";
  EXPECT_FLOAT_EQ(rear().brakeTorque, 8000);
  // Towards slipBrake (3) by 1% of the way per step at full throttle, from 1.
  EXPECT_NEAR(bike->slip, 3 - 2 * std::pow(0.99f, 100), 1e-3);
  EXPECT_NEAR(rear().sidewaysFriction.stiffness, bike->bikeSetting.stiffness / bike->slip, 1e-5);
}

TEST_F(BikeOnGround, AtTheSpeedLimitTheDrivenWheelBrakesInsteadOfDriving) {
  ride(0.5f);
  bike->currentGear = 2;
  bike->bikeSetting.LimitForwardSpeed = 40;
  moving(40);
  bike->accel = 1;
  bike->wantedRPM = 5500;
  // Torque is set beforehand so that the zero below must have been written by this step. Speed
  // equals the limit exactly, so reaching it is enough to cut the drive.
  rear().motorTorque = 50;
  controllerStep();
  EXPECT_FLOAT_EQ(rear().motorTorque, 0);
  EXPECT_FLOAT_EQ(rear().brakeTorque, 2000);
}

TEST_F(BikeOnGround, TheRevLimiterDropsTo5200InTheSameStep) {
  bike->motorRPM = 6000;
  controllerStep();
  EXPECT_FLOAT_EQ(bike->motorRPM, 5200);
}

TEST_F(BikeOnGround, SteeringNarrowsWithSpeed) {
  struct Case {
    float speed, steer, angle;
  };
  // The angle is 30 x steer divided by speed / 30, with that divisor held between 1 and 30. So 60
  // halves the lock to 15, 10 leaves it whole, and 1200 would divide by 40 but stops at 30, which
  // leaves 1 degree.
  for (Case c : {Case{10, 1, 30}, Case{30, 1, 30}, Case{60, 1, 15}, Case{60, -0.5f, -7.5f},
                 Case{900, 1, 1}, Case{1200, 1, 1}}) {
    moving(c.speed);
    bike->steer = c.steer;
    controllerStep();
    EXPECT_NEAR(front().steerAngle, c.angle, 0.05f) << "speed " << c.speed;
    EXPECT_FLOAT_EQ(rear().steerAngle, 0);
  }
}

TEST_F(BikeOnGround, BoostRunsFiveSecondsThenRefillsPastTwentyInTwo) {
  bike->currentGear = 3;
  bike->shift = true;
  int boosted = 0, step = 0;
  // Five seconds are 250 steps; the cap of 300 ends the loop if the reserve never empties. Speed
  // is set again on each pass so that acceleration cannot change the conditions.
  for (; step < 300 && bike->powerShift > 0; ++step) {
    moving(80);
    controllerStep();
    if (bike->curTorque == bike->bikeSetting.shiftPower) ++boosted;
  }
  EXPECT_NEAR(boosted * 0.02f, 5.0f, 0.05f);
  for (int i = 0; i < 3; ++i) {
    moving(80);
    controllerStep();
  }
  EXPECT_FALSE(bike->shifmotor) << "an empty reserve makes the boost unavailable";
  EXPECT_FLOAT_EQ(bike->curTorque, bike->bikeSetting.bikePower);
  int refill = 0;
  while (!bike->shifmotor && refill < 400) {
    moving(80);
    controllerStep();
    ++refill;
  }
  // Two seconds are 100 steps. The three steps run before counting began may already have refilled
  // a little, and the tolerance of 0.1 s, or 5 steps, covers them.
  EXPECT_NEAR(refill * 0.02f, 2.0f, 0.1f);
}

struct RollCase {
  float roll, settles;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// RollCase; without it a failure would print the struct's raw bytes.
void PrintTo(const RollCase& c, std::ostream* os) {
  *os << "roll " << c.roll;
}

class RollCorrection : public BikeOnGround, public ::testing::WithParamInterface<RollCase> {};

// The nearer of the two rest positions wins: 89 goes to 0 while 91 and 269 go to 180. The roll is
// compared through deltaAngle, so that 359.9 counts as close to 0.
TEST_P(RollCorrection, TurnsTheBikeUprightOrFullyUpsideDown) {
  const RollCase c = GetParam();
  bike->transform().setEulerAngles({0, 0, c.roll});
  engine.runFrames(3);
  EXPECT_NEAR(platform::mathf::deltaAngle(bike->transform().eulerAngles().z, c.settles), 0, 1.0f);
  EXPECT_FLOAT_EQ(bike->flipRotate, c.settles);
}

INSTANTIATE_TEST_SUITE_P(Rolls, RollCorrection,
                         ::testing::Values(RollCase{30, 0}, RollCase{330, 0}, RollCase{89, 0},
                                           RollCase{91, 180}, RollCase{200, 180},
                                           RollCase{269, 180}));

TEST_F(BikeOnGround, ManualGearboxRunsReverseNeutralFirst) {
  bike->bikeSetting.automaticGear = false;
  bike->NeutralGear = true;
  bike->isai = false;
  auto& in = platform::Input::of(engine);
  // Each press holds the key for one frame and releases it for another, so that the next press
  // counts as a new one.
  auto press = [&](platform::Key k) {
    in.setKey(k, true);
    engine.frame();
    in.setKey(k, false);
    engine.frame();
  };
  struct Step {
    float waitBefore;
    platform::Key key;
    int gear;
    bool neutral;
  };
  using K = platform::Key;
  // Reverse and neutral share gear 0, so each step checks the neutral flag too. The waits add up:
  // the third press comes about 0.2 s after the change to neutral and is refused, the fourth about
  // 1.2 s after it and goes through.
  const Step steps[] = {{0.0f, K::PageDown, 0, false},   // neutral to reverse
                        {0.2f, K::PageUp, 0, true},      // reverse to neutral
                        {0.2f, K::PageUp, 0, true},      // refused within the 1 s delay
                        {1.0f, K::PageUp, 1, false},     // neutral to first
                        {1.1f, K::PageDown, 0, true},    // first to neutral
                        {0.2f, K::PageDown, 0, false}};  // neutral to reverse after 0.1 s
  for (const Step& s : steps) {
    ride(s.waitBefore);
    press(s.key);
    EXPECT_EQ(bike->currentGear, s.gear) << platform::keyName(s.key) << " after " << s.waitBefore;
    EXPECT_EQ(bike->NeutralGear, s.neutral)
        << platform::keyName(s.key) << " after " << s.waitBefore;
  }
}

// The inputs are set before the step, so they must be cleared, not merely left unread; otherwise a
// bike that loses control would keep its last throttle.
TEST_F(BikeOnGround, ARiderWithoutControlGetsNoInput) {
  bike->activeControl = false;
  bike->isai = false;
  bike->accel = 1;
  bike->steer = 0.5f;
  bike->shift = true;
  controllerStep();
  EXPECT_EQ(bike->accel, 0);
  EXPECT_EQ(bike->steer, 0);
  EXPECT_FALSE(bike->shift);
}

TEST_F(BikeOnGround, TouchModeReadsTheOnScreenControls) {
  bike->isai = false;
  bike->controlMode = ControlMode::touch;
  bike->accelBack = -1;
  bike->steerAmount = 1;
  controllerStep();
  EXPECT_EQ(bike->accel, -1) << "back when forward is 0";
  // Steering moves towards steerAmount in limited steps: 0 to 0.63, then the remaining 0.37 to
  // reach 1 without passing it.
  EXPECT_FLOAT_EQ(bike->steer, 0.63f) << "steer moves at most 0.63 per step";
  // accelBack is still -1, so this shows that a forward value other than 0 wins over it.
  bike->accelFwd = 0.5f;
  controllerStep();
  EXPECT_EQ(bike->accel, 0.5f);
  EXPECT_FLOAT_EQ(bike->steer, 1.0f);
}

}  // namespace
