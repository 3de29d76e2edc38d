/*
 * Checks how BikeCamera follows the player's bike, fills in the speed, gear and rev displays, and
 * passes on-screen controls on to BikeControl. Tests set fields on the bike or the camera, then
 * either call one camera method, such as ShowBikeUI, or run frames so that the camera's own update
 * does the work. Results are read back from the camera object, the canvas and the bike. The level
 * number and the tilt switch are statics and the tutorial flag sits in the settings store, so
 * these three live outside the camera object.
 */
#include <cmath>
#include <string>
#include <vector>

#include "bike/BikeAnimation.h"
#include "chase_camera_fixture.h"
#include "platform/core/control_binding.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider.h"
#include "platform/store/settings_store.h"
#include "shared/SettingsKeys.h"

using platform::Color;
using platform::Quat;
using platform::Vec3;

namespace {

// Stands in for the bike effects' police lights: only its type name and flag matter here.
class PoliceLights : public platform::Component {
  KESTROVA_COMPONENT(PoliceLights)
 public:
  // Starts true, so the first switch press, which takes the camera's PLValue from 0 to 1, leaves
  // it true; the second press is the one that turns it off.
  bool activeLight = true;
  static void reflect(platform::TypeBuilder<PoliceLights>& t) {
    // Registered under its own name, so code that knows the component by type name alone can still
    // read and set the flag.
    t.field("activeLight", &PoliceLights::activeLight);
  }
};

// The tolerance holds per axis, not for the distance: with 0.02, two points may lie up to about
// 0.035 apart and still pass.
void expectNear(Vec3 got, Vec3 want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The test assigns none of these links itself, so they must be in place once the scene has
// started. The mask value 512 is 1 << 9, which is layer 9 alone.
TEST_F(ChaseCameraScene, StartTakesThePlayersBikeFromTheRaceControl) {
  EXPECT_EQ(cam->target.get(), bikeObject);
  EXPECT_EQ(cam->bikeScript.get(), bike);
  EXPECT_EQ(cam->myRigidbody.get(), body);
  EXPECT_EQ(cam->BikerMan.get(), engine.world().findPath("/Bike/MainBody/Rider"));
  EXPECT_EQ(cam->a, 512) << "the brake-zone mask as a number";
}

TEST_F(ChaseCameraScene, SpeedometerShowsTheWholePartOfScaledSpeed) {
  struct Case {
    float speed;
    bool boost;
    int shown;
  };
  // The numbers follow speed x 1.4, or x 1.6 under boost, with the fraction cut off and not
  // rounded: 99.9 x 1.4 = 139.86 shows 139. The last two rows reach 170 by either factor, the
  // figure at which the high-speed effect begins.
  for (Case c : std::vector<Case>{{30, false, 42},
                                  {30, true, 48},
                                  {0, false, 0},
                                  {99.9f, false, 139},
                                  {121.43f, false, 170},
                                  {106.25f, true, 170}}) {
    bike->speed = c.speed;
    bike->shift = c.boost;
    cam->ShowBikeUI();
    EXPECT_EQ(cam->BikeUI.BikeDisplaySpeed, c.shown) << c.speed << " boost " << c.boost;
    EXPECT_EQ(speedText->text, std::to_string(c.shown));
  }
}

// Each level is tried from both sides of the threshold, with the effect first put in the opposite
// state. On an allowed level ShowBikeUI must switch it on at 170 and off at 169; on the other four
// it must touch nothing, so off stays off and on stays on.
TEST_F(ChaseCameraScene, HighSpeedEffectFrom170ExceptOnLevels3And8To10) {
  platform::GameObject* effect = engine.world().findPath("/Canvas/HighSpeed");
  for (int level = 1; level <= 10; ++level) {
    UIHandlerV2::lvlnumber = level;
    const bool allowed = level != 3 && level != 8 && level != 9 && level != 10;
    effect->setActive(false);
    // 121.43 x 1.4 = 170.002 and 121.42 x 1.4 = 169.988, so the two speeds sit on either side of
    // the cut to a whole number.
    bike->speed = 121.43f;  // shows 170
    cam->ShowBikeUI();
    EXPECT_EQ(effect->activeSelf(), allowed) << "level " << level;
    effect->setActive(true);
    bike->speed = 121.42f;  // shows 169
    cam->ShowBikeUI();
    EXPECT_EQ(effect->activeSelf(), !allowed) << "level " << level << " keeps it as it is";
  }
}

// Gear 0 stands for reverse, and for neutral too when the gearbox is manual. An automatic shows N
// until the speed passes 1, whatever the gear; a manual shows N by its NeutralGear flag and
// ignores the speed.
TEST_F(ChaseCameraScene, GearLetterAndColourFollowTheGearbox) {
  struct Case {
    bool automatic;
    bool neutral;
    int gear;
    float speed;
    const char* text;
    Color colour;
  };
  const Color white = Color::white(), green = Color::green(), red = Color::red();
  for (Case c :
       std::vector<Case>{{true, false, 1, 0, "N", white},  // at rest in first
                         {true, false, 1, 1, "N", white},  // speed must be above 1
                         {true, false, 3, 50, "3", green},
                         {true, false, 0, 3, "R", red},  // rolling backwards
                         {true, false, 0, 0, "N", white},
                         {false, true, 0, 20, "N", white},  // manual in neutral
                         {false, false, 4, 0, "4", green},  // manual shows the gear even at rest
                         {false, false, 0, 0, "R", red}}) {
    bike->bikeSetting.automaticGear = c.automatic;
    bike->NeutralGear = c.neutral;
    bike->currentGear = c.gear;
    bike->speed = c.speed;
    cam->ShowBikeUI();
    EXPECT_EQ(gearText->text, c.text) << "automatic " << c.automatic << " gear " << c.gear;
    EXPECT_EQ(gearText->color, c.colour) << "automatic " << c.automatic << " gear " << c.gear;
    // The stored gear number follows the gearbox even while the display reads N.
    EXPECT_EQ(cam->gearst, c.gear);
  }
}

TEST_F(ChaseCameraScene, TachometerNeedleTurnsByTheNegatedClampedAngle) {
  struct Case {
    float rpm;
    float angle;
  };
  // The angle is rpm x 0.05 - 175, held between -180 and 90. So 3000 gives 150 - 175 = -25, 9000
  // would give 275 and stops at 90, and -200 would give -185 and stops at -180.
  for (Case c : std::vector<Case>{{0, -175}, {3000, -25}, {5300, 90}, {9000, 90}, {-200, -180}}) {
    bike->motorRPM = c.rpm;
    cam->ShowBikeUI();
    EXPECT_FLOAT_EQ(cam->thisAngle, c.angle) << c.rpm;
    // Rotations are compared by the angle between them, since reading Euler angles back may give
    // the same turn in another form.
    EXPECT_LT(platform::angleBetween(needle->transform().rotation(), Quat::euler(0, 0, -c.angle)),
              0.05f)
        << c.rpm;
  }
}

TEST_F(ChaseCameraScene, FieldOfViewAndDistanceClampOnSpeed) {
  holdBike();
  struct Case {
    float speed;
    float fov;
    float distance;
  };
  // Both values are speed / 15 with different limits: 60 to 75 for the field of view, 2.3 to 4.5
  // for the distance. At 50 the quotient 3.33 sets the distance, while the view stays at 60 until
  // the speed passes 900; 899 / 15 = 59.93 checks the near side of that edge.
  for (Case c : std::vector<Case>{{0, 60, 2.3f},
                                  {50, 60, 50 / 15.0f},
                                  {67.5f, 60, 4.5f},
                                  {200, 60, 4.5f},
                                  {899, 60, 4.5f},
                                  {1000, 1000 / 15.0f, 4.5f},
                                  {2000, 75, 4.5f}}) {
    bike->speed = c.speed;
    frames();
    EXPECT_FLOAT_EQ(lens->fieldOfView, c.fov) << c.speed;
    EXPECT_FLOAT_EQ(cam->distance, c.distance) << c.speed;
  }
}

TEST_F(ChaseCameraScene, FollowSettlesBehindTheBikeAtAFixedPitch) {
  holdBike();
  for (float heading : {0.0f, 90.0f, -135.0f}) {
    bikeObject->transform().setRotation(Quat::euler(0, heading, 0));
    // The camera's heading is smoothed, so it needs many frames after each turn of the bike before
    // its resting place can be compared.
    frames(180);
    Vec3 e = camObject->transform().eulerAngles();
    EXPECT_NEAR(e.x, 20, 1e-3) << "pitch is Angle whatever the bike does";
    // deltaAngle is needed because a heading of -135 may read back as 225.
    EXPECT_NEAR(platform::mathf::deltaAngle(e.y, heading), 0, 0.1f) << heading;
    EXPECT_NEAR(e.z, 0, 1e-3);
    Vec3 aim = bikeObject->transform().position() + Vec3(0, 1, 0);
    // The camera sits on a line that starts one unit above the bike and runs backwards, tilted by
    // the 20 degree pitch. At distance 2.3 that puts it 2.3 x cos 20 = 2.16 behind the bike.
    Vec3 dir = Quat::euler(20, heading, 0) * Vec3(0, 0, -1);
    expectNear(camObject->transform().position(), aim + dir * 2.3f, 0.02f);
  }
}

// The bike faces +x here, so a shift along world x runs along the bike and not across it. This
// tells a world-space shift from one that turns with the bike.
TEST_F(ChaseCameraScene, SteeringShiftsTheCameraAlongWorldXWhateverTheHeading) {
  holdBike();
  bikeObject->transform().setRotation(Quat::euler(0, 90, 0));
  bike->steer = -0.4f;
  frames(180);
  EXPECT_FLOAT_EQ(cam->xTilt, -0.4f);
  Vec3 aim = bikeObject->transform().position() + Vec3(0, 1, 0);
  Vec3 dir = Quat::euler(20, 90, 0) * Vec3(0, 0, -1);
  // The shift is added to the direction before scaling by the distance, so a steer of -0.4 moves
  // the camera by -0.4 x 2.3 = -0.92. The sum is not normalised again, and the camera ends up
  // farther from the bike than 2.3.
  expectNear(camObject->transform().position(), aim + (dir + Vec3(-0.4f, 0, 0)) * 2.3f, 0.02f);
}

TEST_F(ChaseCameraScene, AWallOnTheLineOfSightMaskPullsTheCameraIn) {
  holdBike();
  platform::GameObject& wall = engine.world().createObject("Wall");
  wall.setLayer(8);
  // The wall is 0.4 thick and centred 1.6 behind the aim point, so its near face is at 1.4, inside
  // the camera's resting distance of 2.3.
  wall.transform().setPosition(bikeObject->transform().position() + Vec3(0, 1, -1.6f));
  wall.addComponent<platform::BoxCollider>().setSize(Vec3(10, 10, 0.4f));
  frames(180);
  Vec3 aim = bikeObject->transform().position() + Vec3(0, 1, 0);
  EXPECT_NEAR(distance(camObject->transform().position(), aim), 2.3f, 0.02f)
      << "the wall's layer is not on the mask";

  cam->lineOfSightMask = 1u << 8;
  frames();
  Vec3 dir = Quat::euler(20, 0, 0) * Vec3(0, 0, -1);
  // The line of sight rises at 20 degrees, so it travels 1.4 / cos 20 = 1.49 before it meets the
  // face. The camera must be there after a single call to frames, with no easing in.
  const float hit = 1.4f / std::cos(20 * platform::kDegToRad);  // to the wall's near face
  EXPECT_NEAR(cam->AdjustLineOfSight(aim, dir), hit, 0.02f);
  expectNear(camObject->transform().position(), aim + dir * hit, 0.02f);
  // With no hit the method returns the current follow distance, so callers can use the result
  // directly as a length.
  EXPECT_FLOAT_EQ(cam->AdjustLineOfSight(aim, -dir), cam->distance) << "nothing ahead";
}

TEST_F(ChaseCameraScene, AfterACrashTheCameraStaysAndWatchesTheRider) {
  holdBike();
  frames(10);
  Vec3 before = camObject->transform().position();
  // The rider's fall raises the flag (and keeps it up for the rest time).
  if (auto* rider = bikeObject->getComponentInChildren<BikeAnimation>())
    rider->BikeCrash();
  else
    bike->crash = true;
  ASSERT_TRUE(bike->crash);
  // Moves the bike 5 units away, so a camera that still followed would plainly leave its place.
  // The rider hangs below the bike in the scene, so the direction to look in changes as well.
  bikeObject->transform().setPosition(bikeObject->transform().position() + Vec3(3, 0, 4));
  frames();
  expectNear(camObject->transform().position(), before, 1e-4f);
  Vec3 rider = cam->BikerMan->transform().position();
  Vec3 want = (rider - before).normalized();
  expectNear(camObject->transform().forward(), want, 1e-3f);
}

// Switch 0 is the follow camera and Switch n uses cameraSwitchView[n - 1]. Pressing past the last
// view returns to 0, which with an empty list means staying at 0.
TEST_F(ChaseCameraScene, CameraSwitchCyclesThroughTheBikesFixedViews) {
  holdBike();
  std::vector<BikeCamera::ObjectRef> views;
  for (int i = 0; i < 2; ++i) {
    auto& v = engine.world().createObject("View" + std::to_string(i), bikeObject);
    v.transform().setLocalPosition(Vec3(1.0f + i, 1, 2));
    v.transform().setLocalRotation(Quat::euler(10, 180, 0));
    views.push_back(v.handle());
  }
  EXPECT_EQ(cam->cameraSwitchView.size(), 0u);
  cam->CameraSwitch();
  EXPECT_EQ(cam->Switch, 0) << "no fixed views: stays on the follow camera";

  cam->cameraSwitchView = views;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    cam->CameraSwitch();
    seen.push_back(cam->Switch);
  }
  // The fourth press leaves Switch at 1, so the checks below look at views[0].
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));

  Quat start = camObject->transform().rotation();
  Quat view = views[0]->transform().rotation();
  frames();
  expectNear(camObject->transform().position(), views[0]->transform().position(), 1e-4f);
  const float turned = platform::angleBetween(start, camObject->transform().rotation());
  // Position jumps to the view at once, but rotation eases: a frame of 1/60 s covers 5/60 of the
  // remaining angle, so a turn of 120 degrees would start with 10.
  EXPECT_NEAR(turned, platform::angleBetween(start, view) * 5 / 60, 0.05f)
      << "one frame turns a fifth of a second's share of the way";

  // A view number past a shorter list (the bike's views were swapped) holds the camera.
  cam->cameraSwitchView.resize(1);
  // Switch 2 would read the second entry of a list that now has one, so the index must be checked
  // against the size on use, not just when the key is pressed.
  cam->Switch = 2;
  Vec3 held = camObject->transform().position();
  frames();
  EXPECT_EQ(camObject->transform().position(), held);
}

// The camera's keys work frame after frame: C switches the view once per press.
TEST_F(ChaseCameraScene, TheViewKeySwitchesOncePerPress) {
  holdBike();
  auto& v = engine.world().createObject("View", bikeObject);
  cam->cameraSwitchView = {v.handle()};
  auto& input = platform::Input::of(engine);
  std::vector<int> seen;
  // The second frame repeats a held key and must not count. With one view in the list, the next
  // real press goes from 1 back to 0.
  for (bool down : {true, true, false, true, false}) {
    input.setKey(platform::Key::C, down);
    frames();
    seen.push_back(cam->Switch);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 0, 0}));
}

TEST_F(ChaseCameraScene, TiltModeSteersFromTheDevicesSidewaysAcceleration) {
  auto& input = platform::Input::of(engine);
  input.setAcceleration({0.3f, 0, -0.95f});
  // Set by hand before tilt is on: if the camera read the device regardless, the 0.3 above would
  // replace this -1.
  cam->BikeSteer(-1);
  frames();
  EXPECT_FLOAT_EQ(bike->steerAmount, -1) << "button mode leaves the steering to the controls";

  GameManager::istilt = true;
  frames();
  EXPECT_NEAR(bike->steerAmount, 0.48f, 1e-5f) << "InputCurve(0.3)";
  // Out of the curve's range, the end value is held and not extended, so steering stays within -1.
  input.setAcceleration({-2, 0, 0});
  frames();
  EXPECT_FLOAT_EQ(bike->steerAmount, -1) << "beyond the curve's first key";
}

TEST_F(ChaseCameraScene, FirstThrottleStoresTheTutorialAsSeenAndHidesTheHints) {
  auto& store = platform::settings();
  platform::GameObject* hint = engine.world().findPath("/Canvas/Hint");
  platform::GameObject* flare = engine.world().findPath("/Canvas/Flare");
  ASSERT_TRUE(hint->activeSelf()) << "the race shows the hints while the tutorial is unseen";
  ASSERT_EQ(store.getInt(keys::tutorial), 0);

  cam->BikeAccelForward(1);
  EXPECT_FLOAT_EQ(bike->accelFwd, 1);
  EXPECT_EQ(store.getInt(keys::tutorial), 1);
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_TRUE(flare->activeSelf());

  // Shown again by hand, so that a later call which still hid the hints would be noticed.
  hint->setActive(true);
  cam->BikeAccelForward(0);
  EXPECT_FLOAT_EQ(bike->accelFwd, 0);
  EXPECT_TRUE(hint->activeSelf()) << "later presses leave the hints alone";
  EXPECT_EQ(store.getInt(keys::tutorial), 1);
}

// Bindings find the component and the method by their names as text, so renaming either compiles
// but breaks the control. checkBinding returns an empty string when the names and argument fit.
// The numbers are exact in binary, which lets the checks compare with ==.
TEST_F(ChaseCameraScene, OnScreenControlsReachTheBikeThroughBindings) {
  struct Case {
    const char* op;
    platform::Value arg;
    bool (*check)(const BikeControl&);
  };
  const std::vector<Case> cases{
      {"BikeAccelForward", 1.0, [](const BikeControl& b) { return b.accelFwd == 1; }},
      {"BikeAccelBack", -1.0, [](const BikeControl& b) { return b.accelBack == -1; }},
      {"BikeSteer", -0.5, [](const BikeControl& b) { return b.steerAmount == -0.5f; }},
      {"BikeHandBrake", true, [](const BikeControl& b) { return b.brake; }},
      {"BikeShift", true, [](const BikeControl& b) { return b.shift; }},
      {"bikerace", true, [](const BikeControl& b) { return b.israce; }},
  };
  for (const Case& c : cases) {
    platform::ControlBinding binding{camObject->handle(), "BikeCamera", c.op, c.arg};
    EXPECT_EQ(platform::checkBinding(binding), "") << c.op;
    platform::fire(binding);
    EXPECT_TRUE(c.check(*bike)) << c.op;
  }
  // These are only resolved, not fired, since their effects have tests of their own.
  for (const char* op : {"RestBike", "CameraSwitch", "PoliceLightSwitch", "Restart"})
    EXPECT_EQ(platform::checkBinding({camObject->handle(), "BikeCamera", op, {}}), "") << op;
}

TEST_F(ChaseCameraScene, RestBikePushesUpOnceEveryTwoSecondsAndFacesTheCameraHeading) {
  frames(30);
  // The pitch of 20 is there to show that the bike takes over the heading of 75 alone.
  camObject->transform().setRotation(Quat::euler(20, 75, 0));
  cam->RestBike();
  EXPECT_FLOAT_EQ(cam->restTime, 2);
  frames(3);
  EXPECT_GT(body->velocity().y, 20) << "500000 upwards for one step";
  EXPECT_NEAR(platform::mathf::deltaAngle(bikeObject->transform().eulerAngles().y, 75), 0, 1);

  // Clearing the speed left by the first push means that upward motion after this point could come
  // from a second push alone.
  body->setVelocity({});
  cam->RestBike();
  frames(3);
  EXPECT_LT(body->velocity().y, 1) << "still cooling down";

  // With the 3 + 3 frames above this makes 126, or 2.1 s at 60 frames a second, just past the 2 s
  // wait. The timer must stop at exactly 0 and not run below it.
  frames(120);
  EXPECT_EQ(cam->restTime, 0);
  body->setVelocity({});
  cam->RestBike();
  frames(3);
  EXPECT_GT(body->velocity().y, 20);
}

// Without the component even PLValue must stay 0; otherwise the count and the lights would
// disagree once lights are added. From then on the flag is true when PLValue is 1.
TEST_F(ChaseCameraScene, PoliceLightSwitchTogglesOnlyABikeWithPoliceLights) {
  cam->PoliceLightSwitch();
  EXPECT_EQ(cam->PLValue, 0) << "no lights on this bike";

  auto& lights = bikeObject->addComponent<PoliceLights>();
  std::vector<std::pair<int, bool>> seen;
  for (int i = 0; i < 3; ++i) {
    cam->PoliceLightSwitch();
    seen.emplace_back(cam->PLValue, lights.activeLight);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {1, true}}));
}

TEST_F(ChaseCameraScene, RestartReloadsTheScene) {
  const int loads = engine.scenes().loadCount();
  cam->Restart();
  frames();
  EXPECT_EQ(engine.scenes().loadCount(), loads + 1);
  // Looked up again by path, because cam points to the component from before the reload.
  EXPECT_NE(engine.world().findPath("/Main Camera")->getComponent<BikeCamera>(), nullptr);
}

TEST_F(ChaseCameraScene, WithoutATargetTheCameraDoesNothing) {
  cam->target = {};
  GameManager::istilt = true;
  platform::Input::of(engine).setAcceleration({1, 0, 0});
  bike->steerAmount = 0.25f;
  // Would show 42 if the display were updated, just as the acceleration above would replace the
  // steering of 0.25. Each value is chosen so that skipped work can be told from work done.
  bike->speed = 30;
  const std::string shown = speedText->text;
  Vec3 before = camObject->transform().position();
  frames();
  EXPECT_EQ(camObject->transform().position(), before);
  EXPECT_EQ(speedText->text, shown);
  EXPECT_FLOAT_EQ(bike->steerAmount, 0.25f);

  // A target that is not a bike: nothing to steer, show or follow.
  cam->target = engine.world().findPath("/Canvas/Flare")->handle();
  frames();
  // The link to the old bike must be dropped when the target changes, or the camera would go on
  // steering and showing a bike it no longer targets.
  EXPECT_EQ(cam->bikeScript.get(), nullptr);
  EXPECT_EQ(camObject->transform().position(), before);
}

TEST_F(ChaseCameraScene, PausedGameTimeHoldsTheFollowCameraStill) {
  holdBike();
  // Camera and bike on one heading: the smoothing has nothing left to do.
  bikeObject->transform().setRotation(Quat::identity());
  camObject->transform().setRotation(Quat::identity());
  engine.time().setTimeScale(0);
  // One call runs before the position is noted, so the comparison is between frames that all had a
  // zero time step.
  frames();
  Vec3 held = camObject->transform().position();
  frames(3);
  // A smoothing speed is a change divided by the step length, and 0 / 0 gives NaN. Kept in
  // yVelocity, it would spoil every later frame, which is why it is checked again once time
  // resumes.
  EXPECT_TRUE(std::isfinite(cam->yVelocity)) << "no step length to divide by";
  EXPECT_EQ(camObject->transform().position(), held);
  engine.time().setTimeScale(1);
  frames();
  EXPECT_TRUE(std::isfinite(cam->yVelocity));
}

}  // namespace
