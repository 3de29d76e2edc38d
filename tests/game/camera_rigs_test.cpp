/*
 * Checks the cameras that follow or watch something: the trailing follow camera, two that only
 * turn, and the switch that hands the race camera from one bike to another. The usual course is to
 * place objects, run a frame so that the components look up their targets and move, and compare
 * the resulting transform with one worked out by hand. The follow camera finds the bike and its
 * anchor by tag at the start, so tags have to be set before the first frame. The turning cameras
 * are given their target directly and can get it later.
 */
#include <vector>

#include "bike/BikeSwitch.h"
#include "bike/CameraAnimator.h"
#include "bike/RearLookAt.h"
#include "bike/SmoothFollow.h"
#include "chase_camera_fixture.h"
#include "shared/SceneNames.h"

using platform::GameObject;
using platform::Quat;
using platform::Vec3;

namespace {

// The tolerance holds for each axis separately, not for the distance between the points.
void expectNear(Vec3 got, Vec3 want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// A second camera trailing the "camobject" anchor in the chase camera's scene.
class SecondCamera : public ChaseCameraScene {
 protected:
  // The anchor is turned and rolled, and stands away from the origin where the camera starts, so a
  // camera that ignores its heading, roll or position gives a visibly different result.
  void SetUp() override {
    ChaseCameraScene::SetUp();
    anchor = &engine.world().createObject("Anchor");
    anchor->setTag(tags::camobject);
    anchor->transform().setPosition({10, 2, 10});
    anchor->transform().setRotation(Quat::euler(0, 90, 15));
    follower = &engine.world().createObject("Follow Camera");
    follower->transform().setPosition({0, 0, 0});
    follower->addComponent<platform::Camera>();
    follow = &follower->addComponent<SmoothFollow>();
    follow->rotationDamping = 1000;  // reaches the anchor's angles in one frame
    follow->heightDamping = 1000;
  }
  GameObject* anchor = nullptr;
  GameObject* follower = nullptr;
  SmoothFollow* follow = nullptr;
};

TEST_F(SecondCamera, StartFindsThePlayersBikeAndTheAnchorByTag) {
  frames();
  EXPECT_EQ(follow->bikeScript.get(), bike);
  EXPECT_EQ(follow->target.get(), anchor);
}

// Both values come from speed / 15 held within limits, 60 to 75 for the field of view and 4.16 to
// 5.12 for the distance. At 70 the quotient 4.67 is used as the distance; at 1050 it is 70, which
// sets the field of view while the distance stays at its upper limit.
TEST_F(SecondCamera, FieldOfViewAndDistanceClampOnThePlayersSpeed) {
  holdBike();
  auto* lens2 = follower->getComponent<platform::Camera>();
  struct Case {
    float speed, fov, distance;
  };
  for (Case c : std::vector<Case>{{0, 60, 4.16f},
                                  {70, 60, 70 / 15.0f},
                                  {100, 60, 5.12f},
                                  {1050, 70, 5.12f},
                                  {1500, 75, 5.12f}}) {
    bike->speed = c.speed;
    frames();
    EXPECT_FLOAT_EQ(lens2->fieldOfView, c.fov) << c.speed;
    EXPECT_FLOAT_EQ(follow->distance, c.distance) << c.speed;
  }
}

// A heading of 90 degrees faces +x, so the camera sits at a smaller x and the same z. With a
// distance of 4.16 that is x = 5.84, and the height 4 is the anchor's 2 plus 2.
TEST_F(SecondCamera, TrailsTheAnchorOnItsHeadingAndTakesItsRoll) {
  holdBike();
  frames();
  const float d = follow->distance;
  // Behind an anchor facing +x, at its height plus `height`.
  expectNear(follower->transform().position(), {10 - d, 4, 10}, 1e-3f);
  // The direction says nothing about roll, so that is compared on its own below.
  Vec3 toAnchor = (anchor->transform().position() - follower->transform().position()).normalized();
  expectNear(follower->transform().forward(), toAnchor, 1e-3f);
  EXPECT_NEAR(follower->transform().eulerAngles().z, 15, 1e-2f);
}

// With a distance of 4.16, x goes to 0.4 × 5.84 = 2.336 and z to 4 in the first frame, while the
// height is at its final 4 at once.
TEST_F(SecondCamera, StoreModeEasesFourTenthsOfTheWayEachFrame) {
  holdBike();
  follow->isStore = true;
  frames();
  const float d = follow->distance;
  // From the origin: x and z ease, the height is set outright.
  expectNear(follower->transform().position(), {0.4f * (10 - d), 4, 0.4f * 10}, 1e-3f);
}

// Here two components place the same object in one frame. The result must be the trailing position
// behind the anchor, so the follow camera has to write last.
TEST_F(SecondCamera, OnTheRaceCameraItsLatePlacementWins) {
  holdBike();
  auto& second = camObject->addComponent<SmoothFollow>();
  second.rotationDamping = 1000;
  second.heightDamping = 1000;
  frames();
  expectNear(camObject->transform().position(), {10 - second.distance, 4, 10}, 1e-3f);
}

// Both tags are removed before the first frame, so the lookup at the start finds neither object,
// and the camera has to cope with empty handles.
TEST_F(SecondCamera, WithoutAPlayerOrAnchorItStaysPut) {
  holdBike();
  bikeObject->setTag("Untagged");
  anchor->setTag("Untagged");
  frames();
  EXPECT_EQ(follow->bikeScript.get(), nullptr);
  EXPECT_EQ(follower->transform().position(), Vec3(0, 0, 0));
}

// The first frame runs without a target and must leave the rotation untouched. Moving the target
// behind the camera afterwards shows that it is followed each frame rather than aimed at once.
TEST(CameraAnimator, KeepsPointingAtItsTarget) {
  platform::Engine engine;
  GameObject& target = engine.world().createObject("Target");
  target.transform().setPosition({3, 3, 3});
  GameObject& camera = engine.world().createObject("Camera");
  auto& animator = camera.addComponent<CameraAnimator>();
  engine.frame();
  EXPECT_EQ(camera.transform().rotation(), Quat::identity()) << "no target yet";
  animator.target = target.handle();
  engine.frame();
  expectNear(camera.transform().forward(), Vec3(1, 1, 1).normalized(), 1e-4f);
  target.transform().setPosition({0, 0, -5});
  engine.frame();
  expectNear(camera.transform().forward(), {0, 0, -1}, 1e-4f);
}

TEST(RearLookAt, FacesAwayFromItsTargetPlusTheOffset) {
  platform::Engine engine;
  GameObject& rig = engine.world().createObject("Rig");
  GameObject& target = engine.world().createObject("Target", &rig);
  target.transform().setLocalPosition({0, 0, 5});
  GameObject& mirror = engine.world().createObject("Mirror", &rig);
  // Turning the rig makes its frame differ from the world's, so an offset applied in world axes
  // would give wrong facings.
  rig.transform().setRotation(Quat::euler(0, 90, 0));
  auto& rear = mirror.addComponent<RearLookAt>();
  rear.target = target.handle();
  struct Case {
    Vec3 offset, facing;  // facing in the rig's frame
  };
  // The facing is the offset minus the target's local position (0, 0, 5). No offset gives −5 along
  // z, an offset of 10 gives +5, and (3, 0, 5) cancels z and leaves +x.
  for (Case c : std::vector<Case>{
           {{0, 0, 0}, {0, 0, -1}}, {{0, 0, 10}, {0, 0, 1}}, {{3, 0, 5}, {1, 0, 0}}}) {
    rear.position = c.offset;
    engine.frame();
    expectNear(mirror.transform().localRotation() * Vec3::forward(), c.facing, 1e-4f);
  }
  // On the target itself there is no way to face; the last heading stays.
  rear.position = {0, 0, 5};
  Quat before = mirror.transform().localRotation();
  engine.frame();
  EXPECT_EQ(mirror.transform().localRotation(), before);
}

// Target, views, rider and control flags must change within the CurrentBikeActive call itself, but
// the camera's bikeScript only follows on the next frame. Steering through the camera is therefore
// tried after that frame.
TEST_F(ChaseCameraScene, BikeSwitchHandsControlsAndCameraToTheChosenBike) {
  holdBike();
  GameObject& other = engine.world().instantiate(*bikeObject);
  other.setName("Other");
  other.transform().setPosition({6, 0.75f, 0});
  auto* otherControl = other.getComponent<BikeControl>();
  GameObject& view = engine.world().createObject("View", &other);
  otherControl->bikeSetting.cameraSwitchView = {view.handle()};

  GameObject& switcher = engine.world().createObject("Switcher");
  auto& sw = switcher.addComponent<BikeSwitch>();
  // The empty slot in the middle keeps its index, so the second bike is number 2, and the switch
  // has to pass over an empty handle.
  sw.Bikes = {bikeObject->handle(), {}, other.handle()};
  sw.MyCamera = camObject->handle();
  // A value other than 0, so that the reset to the first view can be seen.
  cam->Switch = 1;

  sw.CurrentBikeActive(2);
  EXPECT_EQ(cam->target.get(), &other);
  EXPECT_EQ(cam->Switch, 0);
  EXPECT_EQ(cam->cameraSwitchView.size(), 1u);
  // The rider must be the one under the copy, not the original bike's, which sits at the same
  // relative path.
  EXPECT_EQ(cam->BikerMan.get(),
            other.transform().find("MainBody/Rider")->gameObject().handle().get());
  EXPECT_TRUE(otherControl->activeControl);
  EXPECT_FALSE(bike->activeControl);

  frames();
  EXPECT_EQ(cam->bikeScript.get(), otherControl) << "the frame after, the camera reads it";
  cam->BikeSteer(0.7f);
  EXPECT_FLOAT_EQ(otherControl->steerAmount, 0.7f);

  // Switching back shows that the first bike can be made active again after being turned off, and
  // that the copy loses control in turn.
  sw.CurrentBikeActive(0);
  EXPECT_EQ(cam->target.get(), bikeObject);
  EXPECT_TRUE(bike->activeControl);
  EXPECT_FALSE(otherControl->activeControl);
}

}  // namespace
