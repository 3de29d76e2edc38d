/*
 * Checks the badge that shows the player's place near the bike on screen. The place comes from the
 * bike's PositionManager, selects a sprite by number, and switches the image on for half a second
 * at the start and after a change. Steering and crashing, set on BikeControl, drive the tilt and
 * the following. Time moves only through the frames a test runs, and SetUp has already run one.
 */
#include <gtest/gtest.h>

#include "bike/BikeControl.h"
#include "game_types.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "race/GameManager.h"
#include "standings/PositionManager.h"
#include "standings/PostionSprite.h"

using namespace platform;

namespace {

// A player's bike 20 m in front of the main camera, a race controller pointing at it, and the
// badge on a canvas. The bike's controller and standings are switched off: the tests set them.
class Badge : public ::testing::Test {
 protected:
  // The order matters: the camera, the bike and the controller's PlayerBike exist before the badge
  // is switched on, because the badge finds its bike when it starts.
  void SetUp() override {
    game::registerAllTypes();
    World& w = engine.world();
    auto& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    bikeObject = &w.createObject("Bike");
    bikeObject->setActive(false);
    bikeObject->transform().setPosition({0, 0, 20});
    bike = &bikeObject->addComponent<BikeControl>();
    bike->setEnabled(false);
    standings = &bikeObject->addComponent<PositionManager>();
    standings->setEnabled(false);
    // Set before the first frame, so the badge opens with place 3.
    standings->position = 3;
    bikeObject->setActive(true);
    // Set up without bikes of its own; the player's bike is pointed at afterwards.
    w.createObject("GameManager").addComponent<GameManager>().PlayerBike = bikeObject->handle();

    auto& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& o = w.createObject("Badge", &canvas);
    o.setActive(false);
    o.addComponent<RectTransform>();
    image = &o.addComponent<Image>();
    badge = &o.addComponent<PostionSprite>();
    // Place n sits at index n - 1, so place 3 is entry 2, "place3".
    for (int i = 1; i <= 8; ++i) badge->positionimage.push_back("place" + std::to_string(i));
    // Full steering one way tilts by 20 degrees, the other way by -20.
    badge->Rotationcurve = SteerCurve({{-1, 20}, {1, -20}});
    o.setActive(true);
    engine.frame();
  }
  void seconds(float s) {
    // Adding a half rounds to the nearest frame: 0.45 s runs 27 frames and 0.1 s runs 6.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine.frame();
  }

  Engine engine;
  GameObject* bikeObject = nullptr;
  BikeControl* bike = nullptr;
  PositionManager* standings = nullptr;
  Image* image = nullptr;
  PostionSprite* badge = nullptr;
};

// The two looks fall at about 0.45 s and 0.55 s, on either side of the half second.
TEST_F(Badge, ShowsThePlaceThenHidesHalfASecondAfterStart) {
  EXPECT_EQ(badge->bikescript.get(), bike);
  EXPECT_EQ(image->sprite, "place3");
  EXPECT_TRUE(image->enabled());
  seconds(0.45f);
  EXPECT_TRUE(image->enabled());
  seconds(0.1f);
  EXPECT_FALSE(image->enabled());
}

TEST_F(Badge, PopsUpForHalfASecondOnEachChangeButNotTwiceAtOnce) {
  // Lets the pop-up from the start run out, so the next one comes from the change.
  seconds(1);
  standings->position = 2;
  engine.frame();
  EXPECT_TRUE(image->enabled());
  EXPECT_EQ(image->sprite, "place2");
  seconds(0.2f);
  standings->position = 1;  // a second change while the first pop-up shows
  engine.frame();
  EXPECT_EQ(image->sprite, "place1") << "the image follows the latest place";
  seconds(0.25f);
  EXPECT_TRUE(image->enabled());
  // This is 34 frames after the first change but only 21 after the second, so a timer restarted by
  // the second change would still show the image.
  seconds(0.1f);
  EXPECT_FALSE(image->enabled()) << "one pop-up, half a second from the first change";
  // A second pop-up waiting in line would appear during this second.
  seconds(1);
  EXPECT_FALSE(image->enabled());
}

TEST_F(Badge, PopUpsWaitInGameTimeAndFreezeWhilePaused) {
  seconds(1);
  standings->position = 4;
  engine.frame();
  // Frames still run at scale 0 but game time stands still, so two seconds of them use up none of
  // the half second.
  engine.time().setTimeScale(0);
  seconds(2);
  EXPECT_TRUE(image->enabled());
  engine.time().setTimeScale(1);
  seconds(0.6f);
  EXPECT_FALSE(image->enabled());
}

TEST_F(Badge, FollowsTheBikeOnScreenTiltingWithTheSteeringAndStandsUpWhenCrashed) {
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // The badge aims at a point 2 m below the bike, which stands at (0, 0, 20).
  const Vec3 target = cam->worldToScreenPoint({0, -2, 20});
  auto* rect = badge->gameObject().getComponent<RectTransform>();
  // Depth is replaced by 0, so only the distance on the screen is measured.
  const float before = (rect->screenRect().center() - Vec3{target.x, target.y, 0}).magnitude();
  bike->steer = 1;
  engine.frame();
  const float after = (rect->screenRect().center() - Vec3{target.x, target.y, 0}).magnitude();
  EXPECT_NEAR(after, before * 0.9f, 1.0f) << "a tenth of the way each frame";
  // Angles read back from 0 to 360, so -20 appears as 340.
  EXPECT_NEAR(badge->transform().localEulerAngles().z, 340, 0.1f);  // -20 degrees

  // Steering stays at 1, so standing upright can only come from the crash, and the badge also
  // stops closing its gap.
  bike->crash = true;
  const Vec3 place = rect->screenRect().center();
  engine.frame();
  EXPECT_NEAR(badge->transform().localEulerAngles().z, 0, 0.1f);
  EXPECT_NEAR((rect->screenRect().center() - place).magnitude(), 0, 1e-3f);
}

}  // namespace
