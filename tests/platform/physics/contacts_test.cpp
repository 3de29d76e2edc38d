/*
 * Sends bodies through trigger volumes and onto solid ground and compares the events their
 * ContactLog components collect with exact lists, so a missing, repeated or misordered event
 * fails. The trigger tests share the scene that build() makes and reach it through the fixture's
 * pointers, so build() has to run first. The collision tests make their own floor and box, and one
 * of them also checks the details recorded with the first contact from both points of view.
 */
#include <gmock/gmock.h>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using ::testing::ElementsAre;

class Triggers : public PhysicsTest {
 protected:
  // A 2 m trigger cube at the origin, and a ball whose body sits on the root object and whose
  // collider sits on a child, heading through the cube along +z at 5 m/s.
  void build() {
    zone_ = &staticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone_->getComponent<BoxCollider>()->setIsTrigger(true);
    zoneLog_ = &zone_->addComponent<ContactLog>();
    ball_ = &engine.world().createObject("Ball");
    ball_->transform().setPosition({0, 0, -3});
    body_ = &ball_->addComponent<Rigidbody>();
    body_->useGravity = false;
    body_->setVelocity({0, 0, 5});
    ballLog_ = &ball_->addComponent<ContactLog>();
    shape_ = &engine.world().createObject("BallShape", ball_);
    shape_->transform().setLocalPosition({});
    shape_->addComponent<SphereCollider>().setRadius(0.25f);
    // Logs on the root and on the child show that an event reaches both the body's object and the
    // collider's object. The zone's log names the collider's object, BallShape, not the body's.
    shapeLog_ = &shape_->addComponent<ContactLog>();
  }
  // Set by each build() and stale once the objects they point to are destroyed.
  GameObject* zone_ = nullptr;
  GameObject* ball_ = nullptr;
  GameObject* shape_ = nullptr;
  Rigidbody* body_ = nullptr;
  ContactLog* zoneLog_ = nullptr;
  ContactLog* ballLog_ = nullptr;
  ContactLog* shapeLog_ = nullptr;
};

TEST_F(Triggers, EnterAndExitOnceEachOnBothSides) {
  build();
  // It touches the cube after 0.35 s and leaves it after 0.85 s.
  seconds(0.2f);
  EXPECT_TRUE(zoneLog_->events.empty());
  seconds(0.4f);
  EXPECT_THAT(zoneLog_->events, ElementsAre("enter BallShape"));
  seconds(0.8f);
  EXPECT_THAT(zoneLog_->events, ElementsAre("enter BallShape", "exit BallShape"));
  EXPECT_THAT(shapeLog_->events, ElementsAre("enter Zone", "exit Zone"));
  EXPECT_THAT(ballLog_->events, ElementsAre("enter Zone", "exit Zone"));
  EXPECT_NEAR(ball_->transform().position().z, 4.0f, 1e-3f);  // triggers do not slow it
}

TEST_F(Triggers, ExitWhenTheEnteringColliderGoesWhileInside) {
  struct Case {
    const char* how;
    void (*remove)(GameObject& ball, GameObject& shape);
  };
  const Case cases[] = {
      {"destroyed", [](GameObject& ball, GameObject&) { ball.world().destroy(ball); }},
      {"deactivated", [](GameObject&, GameObject& shape) { shape.setActive(false); }},
      {"disabled",
       [](GameObject&, GameObject& shape) {
         shape.getComponent<SphereCollider>()->setEnabled(false);
       }},
  };
  for (const Case& c : cases) {
    build();
    seconds(0.6f);
    // After 0.6 s the ball is at z = -3 + 5 * 0.6 = 0, the cube's centre. Stopping it there means
    // it cannot fly out, so an exit can only come from the removal.
    body_->setVelocity({});
    ASSERT_THAT(zoneLog_->events, ElementsAre("enter BallShape")) << c.how;
    c.remove(*ball_, *shape_);
    steps(1);
    EXPECT_THAT(zoneLog_->events, ElementsAre("enter BallShape", "exit BallShape")) << c.how;
    seconds(0.2f);
    EXPECT_EQ(zoneLog_->events.size(), 2u) << c.how;
    engine.world().destroy(*zone_);
    // Looked up by name because ball_ dangles in the case that destroyed the ball; in the other
    // two it is still there.
    if (GameObject* ball = engine.world().find("Ball")) engine.world().destroy(*ball);
    steps(1);
  }
}

TEST_F(Triggers, ReceiversMayDestroyTheOtherSideDuringDelivery) {
  build();
  zoneLog_->destroyOtherOnEnter = true;
  seconds(1.0f);
  EXPECT_THAT(zoneLog_->events, ElementsAre("enter BallShape", "exit BallShape"));
  // By 1 s an undisturbed ball would also have left the cube, so the log alone would not show that
  // it was destroyed.
  EXPECT_EQ(engine.world().find("BallShape"), nullptr);
}

using Collisions = PhysicsTest;

TEST_F(Collisions, EntryReachesBothSidesOnceWithTheFirstContact) {
  GameObject& floor = ground();
  ContactLog& floorLog = floor.addComponent<ContactLog>();
  Rigidbody& box = dynamicBox("Box", {0, 2, 0}, {1, 1, 1});
  ContactLog& boxLog = box.gameObject().addComponent<ContactLog>();
  seconds(2);
  ASSERT_THAT(boxLog.events, ElementsAre("collide Ground"));
  ASSERT_THAT(floorLog.events, ElementsAre("collide Box"));
  const Collision& hit = boxLog.collisions[0];
  EXPECT_EQ(hit.collider, floor.getComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.firstContactPoint.y, 0.0f, 0.05f);
  EXPECT_NEAR(hit.firstContactNormal.y, 1.0f, 1e-3f);  // towards the receiver
  // The velocity is the other side's less the receiver's: the box falls and sees the ground come
  // up at it, while the floor's log below has the opposite sign.
  EXPECT_GT(hit.relativeVelocity.y, 4.0f);             // it fell about 1.5 m
  const Collision& seen = floorLog.collisions[0];
  EXPECT_EQ(seen.rigidbody, &box);
  EXPECT_NEAR(seen.firstContactNormal.y, -1.0f, 1e-3f);
  EXPECT_LT(seen.relativeVelocity.y, -4.0f);
}

TEST_F(Collisions, ANewTouchAfterLeavingEntersAgain) {
  GameObject& floor = ground();
  Rigidbody& box = dynamicBox("Box", {0, 1, 0}, {1, 1, 1});
  ContactLog& log = box.gameObject().addComponent<ContactLog>();
  seconds(1);
  // At 9.81 m/s² this is a hop of about 1 s, so the next 2 s include the second landing.
  box.setVelocity({0, 5, 0});
  seconds(2);
  EXPECT_THAT(log.events, ElementsAre("collide Ground", "collide Ground"));
  (void)floor;
}

}  // namespace
}  // namespace physics_test
