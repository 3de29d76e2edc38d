/*
 * Checks the animator's parameters and its hold on the bones. A parameter can be reached by name
 * or by a number derived from the name, and both must lead to the same value, with the same rules
 * on kind. The pose test builds its own scene, because the bones must have their pose before the
 * animator first becomes active.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace platform;
using Kind = AnimatorParameterType;

namespace {

class AnimatorIds : public ::testing::Test {
 protected:
  void SetUp() override { anim = &engine.world().createObject("rider").addComponent<Animator>(); }
  Engine engine;
  Animator* anim = nullptr;
};

TEST_F(AnimatorIds, AnIdReachesTheSameParameterAsItsName) {
  // Asked of the class before any parameter exists, so an id depends on the name alone and can be
  // kept and used with every animator.
  const int speed = Animator::parameterId("speed");
  EXPECT_NE(speed, 0);
  EXPECT_EQ(Animator::parameterId("speed"), speed) << "stable";
  EXPECT_NE(Animator::parameterId("right"), speed);

  anim->addParameter("speed", Kind::Float);
  anim->setFloat(speed, 42.5f);
  EXPECT_FLOAT_EQ(anim->getFloat("speed"), 42.5f);
  anim->setFloat("speed", 3);
  EXPECT_FLOAT_EQ(anim->getFloat(speed), 3);

  // An id of a name not declared yet declares it, as the name would.
  const int gear = Animator::parameterId("gear");
  // To declare the parameter from a number, the animator must find the name again, so parameterId
  // has to remember the names it was given.
  anim->setInteger(gear, 4);
  EXPECT_EQ(anim->parameterType("gear"), Kind::Int);
  EXPECT_EQ(anim->getInteger("gear"), 4);
  const int grounded = Animator::parameterId("grounded");
  anim->setBool(grounded, true);
  EXPECT_TRUE(anim->getBool("grounded"));
  EXPECT_TRUE(anim->getBool(grounded));

  // The kind still rules: a float written to an int parameter is refused.
  LogCapture log;
  // Refused means the old value 4 stays; 9.5 is not rounded into it.
  anim->setFloat(gear, 9.5f);
  EXPECT_EQ(anim->getInteger(gear), 4);
  EXPECT_EQ(log.count("\"gear\" is a int"), 1u);
}

TEST_F(AnimatorIds, AnIdNoNameWasGivenChangesNothingAndIsReportedOnce) {
  LogCapture log;
  // Nobody asked for this id through a name, so there is nothing to declare. Two writes and one
  // read use it before the log is counted, and together they may leave only one message.
  anim->setFloat(12345, 1);
  anim->setFloat(12345, 2);
  anim->setBool(0, true);
  EXPECT_EQ(anim->parameterCount(), 0u);
  EXPECT_EQ(anim->getFloat(12345), 0);
  EXPECT_EQ(log.count("no parameter has the id 12345"), 1u);
}

TEST_F(AnimatorIds, LookAtWeightStaysWithinZeroAndOne) {
  struct Case {
    float in, out;
  };
  // NaN fails every comparison, so a plain clamp would let it through; it has to end as 0.
  for (Case c : {Case{0.4f, 0.4f}, Case{3, 1}, Case{-1, 0},
                 Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    anim->setLookAtWeight(c.in);
    EXPECT_EQ(anim->lookAtWeight(), c.out) << c.in;
  }
  anim->setLookAtPosition({1, 2, 3});
  EXPECT_EQ(anim->lookAtPosition(), (Vec3{1, 2, 3}));
}

// The bones' pose while the animation runs is the one they were created in; switched off, the
// animation lets something else (a ragdoll) move them, and switched on again it takes them back.
TEST(AnimatorPose, HoldsItsBonesInTheirBindPoseOnlyWhileItRuns) {
  Engine engine;
  World& w = engine.world();
  GameObject& rider = w.createObject("Rider");
  // Kept inactive until the arm has its pose and the bones list is filled, so the animator wakes
  // to a complete setup.
  rider.setActive(false);
  GameObject& arm = w.createObject("Arm", &rider);
  arm.transform().setLocalPosition({0.3f, 1, 0});
  arm.transform().setLocalRotation(Quat::euler(0, 0, 20));
  GameObject& prop = w.createObject("Prop", &rider);  // not a bone
  auto& anim = rider.addComponent<Animator>();
  anim.bones = {arm.handle()};
  rider.setActive(true);

  auto moveBoth = [&] {
    arm.transform().setLocalPosition({5, 5, 5});
    arm.transform().setLocalRotation(Quat::euler(90, 0, 0));
    prop.transform().setLocalPosition({7, 0, 0});
  };
  moveBoth();
  engine.frame();
  EXPECT_EQ(arm.transform().localPosition(), (Vec3{0.3f, 1, 0}));
  // Compared as an angle with a tolerance, since rotations pass through rounding.
  EXPECT_LT(angleBetween(arm.transform().localRotation(), Quat::euler(0, 0, 20)), 1e-3f);
  EXPECT_EQ(prop.transform().localPosition(), (Vec3{7, 0, 0})) << "only bones are posed";

  anim.setEnabled(false);
  moveBoth();
  engine.runFrames(3);
  EXPECT_EQ(arm.transform().localPosition(), (Vec3{5, 5, 5}));

  anim.setEnabled(true);
  // The original pose returns, not the {5, 5, 5} the arm had when the animator was enabled, so
  // enabling must not capture the pose anew.
  engine.frame();
  EXPECT_EQ(arm.transform().localPosition(), (Vec3{0.3f, 1, 0}));
}

}  // namespace
