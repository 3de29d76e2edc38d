/*
 * Drives a simulated bike through coasting, a bend, reversing and fixed steering, and prints
 * telemetry to be read by eye; the tests state no expectations of their own. The forward runs
 * first settle the bike with ride(), then set gear, body speed and both wheel spins together, and
 * only then apply throttle or steering. After that, engine.frame() advances the simulation and the
 * loop samples the body, the wheels and the controller. Environment variables choose the inputs of
 * the coast, bend and single-case runs, so those can be repeated with other values without
 * rebuilding.
 */
#include <cmath>
#include <cstdio>
#include "bike_fixture.h"
using platform::Vec3;
namespace {
TEST_F(BikeOnGround, ExploreCoast) {
  // atoi and atof return 0 for text that is not a number, so a mistyped EXPLORE_SPEED starts at 0;
  // only an unset variable gives 180.
  const char* env = getenv("EXPLORE_MODE");
  int mode = env ? atoi(env) : 0;
  const char* sp = getenv("EXPLORE_SPEED");
  float v0 = sp ? atof(sp) : 180;
  ride(1.5f);
  bike->currentGear = 5;
  moving(v0);
  // Dividing by 2.7 turns the bike's speed unit into body velocity, and by the 0.3 wheel radius
  // into spin: 180 / 2.7 / 0.3 is about 222 rad/s. Wheels left at another spin would start the run
  // sliding against the ground.
  front().setSpin(v0 / 2.7f / 0.3f);
  rear().setSpin(v0 / 2.7f / 0.3f);
  bike->accel = mode == 1 ? -1.0f : 0.0f;
  Vec3 p0 = bike->transform().position();
  for (int f = 0; f < 60 * 8; ++f) {
    // Cleared before each frame, so a brake flag raised during the previous frame does not carry
    // over into this one.
    if (mode == 1) bike->brake = false;
    engine.frame();
    if (f % 6 == 0) {
      Vec3 v = body->velocity();
      Vec3 p = bike->transform().position();
      float heading = bike->transform().eulerAngles().y;
      // x comes before z so that 0 degrees is +z and 90 is +x, which makes this comparable with
      // the printed heading.
      float velh = std::atan2(v.x, v.z) * 57.3f;
      std::printf("t=%.2f sp=%.1f head=%.1f velh=%.1f roll=%.1f pitch=%.1f x=%.2f d=%.1f rpmF=%.0f rpmR=%.0f slipF=%.2f gear=%d crash=%d\n",
                  f / 60.0f, bike->speed, platform::mathf::deltaAngle(0, heading), velh,
                  platform::mathf::deltaAngle(0, bike->transform().eulerAngles().z),
                  platform::mathf::deltaAngle(0, bike->transform().eulerAngles().x), p.x,
                  platform::distance(p, p0), front().rpm(), rear().rpm(), 0.0f,
                  bike->currentGear, bike->crash);
    }
  }
}
}  // namespace
namespace {
TEST_F(BikeOnGround, ExploreBend) {
  const char* sp = getenv("EXPLORE_SPEED");
  float v0 = sp ? atof(sp) : 180;
  const char* th = getenv("EXPLORE_THROTTLE");
  float throttle = th ? atof(th) : 0;
  const float R = 60;
  ride(1.5f);
  bike->currentGear = 5;
  // circle centre to the right (+x) of the bike at origin heading +z: right turn
  Vec3 start = bike->transform().position();
  Vec3 centre = start + Vec3{R, 0, 0};
  moving(v0);
  front().setSpin(v0 / 2.7f / 0.3f);
  rear().setSpin(v0 / 2.7f / 0.3f);
  bike->accel = throttle;
  float worstSlip = 0, worstRoll = 0, worstOff = 0;
  for (int f = 0; f < 60 * 8; ++f) {
    Vec3 p = bike->transform().position();
    // Height is dropped, so suspension travel does not count as distance from the circle.
    Vec3 r = Vec3{p.x - centre.x, 0, p.z - centre.z};
    float dist = r.magnitude();
    Vec3 radial = r * (1 / dist);
    // tangent for clockwise (right turn) seen from above: heading +z at (−R,0)
    Vec3 tangent{radial.z, 0, -radial.x};
    // At the start r is (-60, 0, 0), radial is (-1, 0, 0) and the tangent (0, 0, 1), which gives 0
    // degrees, the bike's own heading.
    float tangH = std::atan2(tangent.x, tangent.z) * 57.2958f;
    float heading = bike->transform().eulerAngles().y;
    float herr = platform::mathf::deltaAngle(heading, tangH);
    float off = dist - R;  // positive = outside
    // Both terms are positive when the bike must turn further right: herr 4 and off 2 give 0.6 +
    // 0.2 = 0.8. About 7 degrees of heading error alone reaches full lock.
    float steer = std::clamp(0.15f * herr + 0.1f * off, -1.0f, 1.0f);
    bike->steer = steer;
    engine.frame();
    Vec3 v = body->velocity();
    float velh = std::atan2(v.x, v.z) * 57.2958f;
    // Near standstill the direction of the velocity is mostly noise, so slip counts as 0 there and
    // cannot spoil the worst value.
    float slipA = bike->speed > 5 ? platform::mathf::deltaAngle(velh, heading) : 0;
    worstSlip = std::max(worstSlip, std::fabs(slipA));
    worstRoll = std::max(worstRoll, std::fabs(platform::mathf::deltaAngle(0, bike->transform().eulerAngles().z)));
    worstOff = std::max(worstOff, std::fabs(off));
    platform::WheelHit hf, hr;
    front().getGroundHit(hf);
    rear().getGroundHit(hr);
    if (f % 6 == 0)
      std::printf("F sf=%.3f ss=%.3f load=%.0f | R sf=%.3f ss=%.3f load=%.0f yawrate=%.2f\n", hf.forwardSlip, hf.sidewaysSlip, hf.force, hr.forwardSlip, hr.sidewaysSlip, hr.force, body->angularVelocity().y);
    if (f % 6 == 0)
      std::printf("t=%.2f sp=%.1f herr=%.1f slipA=%.1f off=%.2f steer=%.2f rpmF=%.0f rpmR=%.0f roll=%.1f crash=%d\n",
                  f / 60.0f, bike->speed, herr, slipA, off, steer, front().rpm(), rear().rpm(),
                  platform::mathf::deltaAngle(0, bike->transform().eulerAngles().z), bike->crash);
    // The first frames are exempt, so the run is not ended before the speed reading has caught up
    // with the speed set above.
    if (f > 10 && bike->speed < 3) break;
  }
  std::printf("worst slip %.1f roll %.1f off %.1f\n", worstSlip, worstRoll, worstOff);
}
}  // namespace
namespace {
TEST_F(BikeOnGround, ExploreReverse) {
  ride(0.5f);
  bike->accel = 1;
  controllerStep();  // into gear 1
  // Drops any delay left from the shift into first gear before the throttle is reversed.
  bike->shiftDelay = 0;
  bike->accel = -1;
  float top = 0;
  for (int f = 0; f < 60 * 15; ++f) {
    engine.frame();
    top = std::max(top, bike->speed);
    // surf is the rear wheel's surface speed in the unit of sp, so a gap between the two is wheel
    // slip: 100 rpm is 10.47 rad/s, times 0.3 and 2.7 about 8.5.
    if (f % 30 == 0) std::printf("t=%.1f sp=%.1f gear=%d back=%d rpmR=%.0f surf=%.1f motor=%.0f brake=%.0f\n", f/60.0f, bike->speed, bike->currentGear, bike->Backward, rear().rpm(), rear().rpm()*2*3.14159f/60*0.3f*2.7f, rear().motorTorque, rear().brakeTorque);
  }
  std::printf("top %.1f\n", top);
}
}
namespace {
TEST_F(BikeOnGround, ExploreConstSteer) {
  for (float v0 : {100.0f, 130.0f, 160.0f}) for (float st : {0.2f, 0.5f, 1.0f}) for (float th : {0.0f, 0.01f}) {
  // All 18 combinations share one bike, so motion, pose and controls are put back before it
  // settles again.
  body->setVelocity({}); body->setAngularVelocity({});
  bike->transform().setPositionAndRotation({0, 0.75f, 0}, platform::Quat::identity());
  bike->accel = 0; bike->steer = 0;
  ride(1.5f);
  bike->currentGear = 4;
  moving(v0);
  front().setSpin(v0 / 2.7f / 0.3f);
  rear().setSpin(v0 / 2.7f / 0.3f);
  bike->accel = th; bike->steer = st;
  float worst = 0; float minR = 1e9; int lockF = 0, lockR = 0;
  for (int f = 0; f < 60 * 4; ++f) {
    engine.frame();
    Vec3 v = body->velocity();
    // Leaves before the slip and lock counts are updated, so the last slow frames do not enter
    // them.
    if (bike->speed < 20) break;
    float velh = std::atan2(v.x, v.z) * 57.2958f;
    float slipA = platform::mathf::deltaAngle(velh, bike->transform().eulerAngles().y);
    worst = std::max(worst, std::fabs(slipA));
    float surfF = front().spin() * 0.3f, surfR = rear().spin() * 0.3f, vm = v.magnitude();
    // A wheel counts as locked when its surface moves at less than half the body's speed: at 130
    // the body does about 48, so the limit is about 24.
    if (surfF < 0.5f * vm) lockF++;
    if (surfR < 0.5f * vm) lockR++;
  }
  std::printf("v0 %.0f steer %.1f thr %.2f: worst slip %.1f lockF %d lockR %d end speed %.0f\n", v0, st, th, worst, lockF, lockR, bike->speed);
  }
}
}
namespace {
TEST_F(BikeOnGround, ExploreOne) {
  // The defaults are one combination of the sweep above, replayed here with wheel forces, slips
  // and steering angle printed fifteen times a second.
  float v0 = getenv("V0") ? atof(getenv("V0")) : 130, st = getenv("ST") ? atof(getenv("ST")) : 0.2f, th = getenv("TH") ? atof(getenv("TH")) : 0;
  ride(1.5f);
  bike->currentGear = 4;
  moving(v0);
  front().setSpin(v0 / 2.7f / 0.3f);
  rear().setSpin(v0 / 2.7f / 0.3f);
  bike->accel = th; bike->steer = st;
  for (int f = 0; f < 60 * 4; ++f) {
    engine.frame();
    Vec3 v = body->velocity();
    if (f > 3 && bike->speed < 20) break;
    float velh = std::atan2(v.x, v.z) * 57.2958f;
    float slipA = platform::mathf::deltaAngle(velh, bike->transform().eulerAngles().y);
    platform::WheelHit hf, hr; front().getGroundHit(hf); rear().getGroundHit(hr);
    if (f % 4 == 0) std::printf("t=%.2f sp=%.0f slip=%.1f yaw=%.2f F sf=%.3f ss=%.3f N=%.0f bT=%.0f | R sf=%.3f ss=%.3f N=%.0f stf=%.2f steerA=%.1f\n", f/60.0f, bike->speed, slipA, body->angularVelocity().y, hf.forwardSlip, hf.sidewaysSlip, hf.force, front().brakeTorque, hr.forwardSlip, hr.sidewaysSlip, hr.force, rear().sidewaysFriction.stiffness, front().steerAngle);
  }
}
}
