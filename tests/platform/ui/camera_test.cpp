/*
 * Checks how a camera maps world points to pixels and back, and which camera counts as the main
 * one. Expected values rest on a 1280x720 screen and a 60 degree vertical field of view, half of
 * which gives the 30 degrees in the tangents. Each test runs on a new fixture with its own engine,
 * so a changed screen size or tag does not carry over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"

using namespace platform;

namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  Camera& makeCamera(const char* name = "cam", GameObject* parent = nullptr) {
    return engine.world().createObject(name, parent).addComponent<Camera>();
  }
  Engine engine;
};

TEST_F(CameraTest, ProjectsOntoTheScreenFromTheBottomLeft) {
  Camera& cam = makeCamera();
  // At depth 10 the view reaches 10 * tan(30 degrees) = 5.77 upwards and, times 16/9, 10.26
  // sideways, so those offsets must land on the screen edges.
  const float tan30 = std::tan(30 * kDegToRad);
  const float aspect = 1280.0f / 720.0f;
  struct Case {
    const char* why;
    Vec3 world;
    Vec3 screen;
  };
  const Case cases[] = {
      {"ahead lands in the centre", {0, 0, 10}, {640, 360, 10}},
      {"top edge of the vertical field of view", {0, 10 * tan30, 10}, {640, 720, 10}},
      {"right edge, widened by the aspect", {10 * tan30 * aspect, 0, 10}, {1280, 360, 10}},
      {"bottom-left corner", {-10 * tan30 * aspect, -10 * tan30, 10}, {0, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    expectNear(cam.worldToScreenPoint(c.world), c.screen);
  }
  // Viewport x and y run from 0 to 1 across the view, but z stays the depth in world units.
  expectNear(cam.worldToViewportPoint({0, 10 * tan30, 10}), {0.5f, 1, 10});
}

TEST_F(CameraTest, OffsetsFollowDirectionDepthAndFieldOfView) {
  Camera& cam = makeCamera();
  Vec3 right = cam.worldToScreenPoint({1, 0, 10});
  Vec3 up = cam.worldToScreenPoint({0, 1, 10});
  EXPECT_GT(right.x, 640);
  EXPECT_FLOAT_EQ(right.y, 360);
  EXPECT_GT(up.y, 360);
  // Twice as far along the same line of sight is the same pixel.
  expectNear(cam.worldToScreenPoint({2, 0, 20}), {right.x, right.y, 20});
  // Points behind the camera report a negative depth.
  EXPECT_FLOAT_EQ(cam.worldToScreenPoint({0, 0, -5}).z, -5);
  EXPECT_LT(cam.worldToScreenPoint({1, 1, -5}).z, 0);

  // Offsets from the centre shrink with the tangent of half the field of view.
  float at60 = right.x - 640;
  cam.fieldOfView = 90;
  float at90 = cam.worldToScreenPoint({1, 0, 10}).x - 640;
  // The same point sits about 62.4 pixels from the centre at 60 degrees and 36 at 90, a ratio of
  // 0.577.
  EXPECT_NEAR(at90 / at60, std::tan(30 * kDegToRad) / std::tan(45 * kDegToRad), 1e-4f);
}

TEST_F(CameraTest, ParentedAndTurnedCameraLooksAlongItsOwnForward) {
  auto& rig = engine.world().createObject("rig");
  rig.transform().setPosition({5, 0, 0});
  rig.transform().setEulerAngles({0, 90, 0});  // now facing +x
  rig.transform().setLocalScale({3, 3, 3});    // scale does not zoom
  // The camera sits at the rig's position, so x = 15 is 10 ahead of it; if the rig's scale leaked
  // in, that depth would shrink to 10 / 3.
  Camera& cam = makeCamera("cam", &rig);

  expectNear(cam.worldToScreenPoint({15, 0, 0}), {640, 360, 10});
  EXPECT_GT(cam.worldToScreenPoint({15, 0, -1}).x, 640);  // the camera's right is world -z
  EXPECT_LT(cam.worldToScreenPoint({-5, 0, 0}).z, 0);     // world -x is behind it

  // The z of the screen point carries the depth; without it a pixel stands for a whole line of
  // sight and could not be turned back into one point.
  for (Vec3 p : {Vec3{15, 2, -3}, Vec3{8, -1, 4}, Vec3{30, 5, 5}})
    expectNear(cam.screenToWorldPoint(cam.worldToScreenPoint(p)), p);
}

TEST_F(CameraTest, ScreenSizeSetsTheCentreAndAspect) {
  Camera& cam = makeCamera();
  Screen::of(engine).setSize(1920, 1080);
  expectNear(cam.worldToScreenPoint({0, 0, 4}), {960, 540, 4});
  Screen::of(engine).setSize(720, 720);
  EXPECT_FLOAT_EQ(cam.aspect(), 1);
  const float tan30 = std::tan(30 * kDegToRad);
  expectNear(cam.worldToScreenPoint({10 * tan30, 0, 10}), {720, 360, 10});
}

TEST_F(CameraTest, MainIsTheFirstShownCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  // Made first, so it would win if the tag were not checked; off and hidden would likewise come
  // before good if the component's or the object's state were ignored.
  Camera& untagged = makeCamera("untagged");
  Camera& off = makeCamera("off");
  Camera& hidden = makeCamera("hidden");
  Camera& good = makeCamera("good");
  Camera& later = makeCamera("later");
  for (Camera* c : {&off, &hidden, &good, &later}) c->gameObject().setTag("MainCamera");
  off.setEnabled(false);
  hidden.gameObject().setActive(false);
  EXPECT_EQ(Camera::main(), &good);
  good.setEnabled(false);
  EXPECT_EQ(Camera::main(), &later);
  EXPECT_NE(Camera::main(), &untagged);
}

}  // namespace
