/*
 * Checks an Animator component through a live Engine: its named parameters, their text form, its
 * per-goal IK weights, and the IK pass that calls listeners on the same object. The fixture builds
 * a new engine and a "bike" object holding the animator for each test. The parameter tests mostly
 * call the animator directly and count captured log messages, while the pass tests step frames and
 * compare the order of entries that Rider components append to one shared journal.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/anim/animator.h"
#include "platform/anim/animator_ik_listener.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace platform;
using Kind = AnimatorParameterType;

namespace {

// The list lives as long as the process and is shared by every Rider, so entries from one test
// would reach the next if SetUp did not clear it.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Places goals in the IK pass and notes when its callbacks run.
class Rider : public Component, public AnimatorIKListener {
  KESTROVA_COMPONENT(Rider)
 public:
  // Read when a callback runs, so a test can set it after addComponent as long as that happens
  // before the next frame.
  std::string label = "rider";
  void onFrame() override { journal().push_back(label + ":frame"); }
  void onAnimatorIK(int layer) override {
    journal().push_back(label + ":ik" + std::to_string(layer));
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    anim = &engine.world().createObject("bike").addComponent<Animator>();
  }
  Engine engine;
  // Points at a component created in the engine's world; the fixture never deletes it.
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, SettingAnUnknownNameAddsItOfThatKindAndSaysSoOnce) {
  LogCapture log;
  anim->setFloat("lean", 0.4f);
  anim->setFloat("lean", 0.6f);
  anim->setInteger("gear", 3);
  anim->setBool("grounded", true);
  anim->setTrigger("jump");
  EXPECT_EQ(anim->parameterType("lean"), Kind::Float);
  EXPECT_EQ(anim->parameterType("gear"), Kind::Int);
  EXPECT_EQ(anim->parameterType("grounded"), Kind::Bool);
  EXPECT_EQ(anim->parameterType("jump"), Kind::Trigger);
  EXPECT_FLOAT_EQ(anim->getFloat("lean"), 0.6f);
  EXPECT_EQ(anim->getInteger("gear"), 3);
  EXPECT_TRUE(anim->getBool("grounded"));
  // Two setFloat calls give one message: the first adds the parameter, the second finds it already
  // there.
  EXPECT_EQ(log.count("new float parameter \"lean\""), 1u);

  // Reading never adds.
  EXPECT_FLOAT_EQ(anim->getFloat("missing"), 0);
  EXPECT_FALSE(anim->isTriggerSet("missing"));
  EXPECT_FALSE(anim->hasParameter("missing"));
  EXPECT_EQ(anim->parameterCount(), 4u);
}

TEST_F(AnimatorTest, AKnownNameKeepsItsKind) {
  anim->setInteger("gear", 2);
  LogCapture log;
  // Writes of another kind are dropped, not converted: gear stays 2, and reading it as a float
  // gives 0, not 2.
  anim->setFloat("gear", 5.5f);
  anim->setBool("gear", true);
  EXPECT_EQ(anim->getInteger("gear"), 2);
  EXPECT_FLOAT_EQ(anim->getFloat("gear"), 0);
  EXPECT_EQ(log.count("\"gear\" is a int"), 1u);  // warned once, not per call

  anim->setTrigger("jump");
  EXPECT_TRUE(anim->getBool("jump"));  // a trigger reads as a bool
  // Adding a name that already exists leaves its kind alone, so jump remains a trigger.
  anim->addParameter("jump", Kind::Float);
  EXPECT_EQ(anim->parameterType("jump"), Kind::Trigger);
}

TEST_F(AnimatorTest, TriggerStaysSetAcrossFramesUntilConsumed) {
  anim->setTrigger("jump");
  engine.runFrames(3);
  EXPECT_TRUE(anim->isTriggerSet("jump"));
  // Consuming reports the set state and clears it in one call, which is why the second call
  // returns false.
  EXPECT_TRUE(anim->consumeTrigger("jump"));
  EXPECT_FALSE(anim->consumeTrigger("jump"));
  EXPECT_FALSE(anim->isTriggerSet("jump"));

  anim->setTrigger("jump");
  anim->resetTrigger("jump");
  EXPECT_FALSE(anim->consumeTrigger("jump"));
  EXPECT_FALSE(anim->consumeTrigger("never"));
  EXPECT_FALSE(anim->hasParameter("never"));

  // Looks the operation up by name in the type's table; consuming "wheelie" afterwards shows that
  // this route sets the same parameters as a direct call.
  const OpInfo* op = Animator::staticType().op("setTrigger");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->call(*anim, Value("wheelie")), "");
  EXPECT_TRUE(anim->consumeTrigger("wheelie"));
}

TEST_F(AnimatorTest, ParametersReadAndWriteAsText) {
  LogCapture log;
  // Entries read name:kind=value. Five of the ten are skipped: "fast" is no float, "nokind" lacks
  // a kind, ":int" lacks a name, the second gear repeats one already taken, and "colour" is no
  // known kind.
  anim->setParameters({"lean:float=0.25", "gear:int=-2", "grounded:bool=true", "jump:trigger",
                       "crash:trigger=true", "bad:float=fast", "nokind=1", ":int=1", "gear:float=1",
                       "odd:colour=1"});
  // Output keeps the input order, gear keeps its first value of -2, and a trigger given without a
  // value is written out as false.
  EXPECT_EQ(anim->parameters(),
            (std::vector<std::string>{"lean:float=0.25", "gear:int=-2", "grounded:bool=true",
                                      "jump:trigger=false", "crash:trigger=true"}));
  EXPECT_EQ(log.count("skipped"), 5u);

  Animator& copy = engine.world().createObject("copy").addComponent<Animator>();
  copy.setParameters(anim->parameters());
  EXPECT_EQ(copy.parameters(), anim->parameters());
  EXPECT_TRUE(copy.consumeTrigger("crash"));
}

TEST_F(AnimatorTest, IKWeightsAreClampedPerGoal) {
  struct Case {
    float in, want;
  };
  // Inputs below 0 become 0 and those above 1 become 1. NaN needs its own case because every
  // ordered comparison with it is false, so a plain min/max clamp can let it through.
  const Case cases[] = {
      {-0.5f, 0}, {0, 0},    {0.3f, 0.3f},
      {1, 1},     {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    anim->setIKPositionWeight(AvatarIKGoal::LeftHand, c.in);
    anim->setIKRotationWeight(AvatarIKGoal::RightFoot, c.in);
    EXPECT_FLOAT_EQ(anim->getIKPositionWeight(AvatarIKGoal::LeftHand), c.want) << c.in;
    EXPECT_FLOAT_EQ(anim->getIKRotationWeight(AvatarIKGoal::RightFoot), c.want) << c.in;
  }
  // Goals are independent of each other.
  EXPECT_FLOAT_EQ(anim->getIKPositionWeight(AvatarIKGoal::RightHand), 0);
  EXPECT_FLOAT_EQ(anim->getIKRotationWeight(AvatarIKGoal::LeftHand), 0);
  anim->setIKPosition(AvatarIKGoal::LeftFoot, {1, 2, 3});
  anim->setIKRotation(AvatarIKGoal::LeftFoot, Quat::euler({0, 90, 0}));
  EXPECT_EQ(anim->getIKPosition(AvatarIKGoal::LeftFoot), (Vec3{1, 2, 3}));
  EXPECT_EQ(anim->getIKPosition(AvatarIKGoal::RightFoot), Vec3{});
  // Compared by angle with a tolerance, since rounding can make equal rotations differ slightly in
  // their components.
  EXPECT_LT(angleBetween(anim->getIKRotation(AvatarIKGoal::LeftFoot), Quat::euler({0, 90, 0})),
            0.01f);
}

TEST_F(AnimatorTest, IKPassRunsAfterEveryFrameCallbackPerLayerInComponentOrder) {
  GameObject& bike = anim->gameObject();
  auto& a = bike.addComponent<Rider>();
  a.label = "a";
  auto& b = bike.addComponent<Rider>();
  b.label = "b";
  // Made after the animator, so its frame callback comes later in the dispatch order.
  engine.world().createObject("late").addComponent<Rider>().label = "late";
  anim->ikLayers = {0, 2};

  engine.frame();
  // Layers form the outer loop and listeners the inner one: both riders get layer 0 before either
  // gets layer 2. The "late" rider sits on another object, so this animator never calls its IK
  // callback.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:frame", "b:frame", "late:frame", "a:ik0",
                                                 "b:ik0", "a:ik2", "b:ik2"}));

  journal().clear();
  b.setEnabled(false);
  engine.frame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:frame", "late:frame", "a:ik0", "a:ik2"}));

  journal().clear();
  // Disabling the animator stops only the IK pass; a still gets its frame callback, and b is
  // silent because it is still disabled.
  anim->setEnabled(false);
  engine.frame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:frame", "late:frame"}));
}

// The pass remembers its listeners between frames: one added later joins in from the next frame,
// one destroyed drops out, and one added during the pass waits for the next.
TEST_F(AnimatorTest, IKListenersAddedOrDestroyedLaterAreSeenFromTheNextPass) {
  GameObject& bike = anim->gameObject();
  anim->ikLayers = {0};
  auto& a = bike.addComponent<Rider>();
  a.label = "a";
  // Runs one pass with a alone, so the listeners are already remembered when b is added.
  engine.frame();

  journal().clear();
  auto& b = bike.addComponent<Rider>();
  b.label = "b";
  engine.frame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:frame", "b:frame", "a:ik0", "b:ik0"}));

  journal().clear();
  engine.world().destroy(a);
  engine.frame();  // destroyed at the end of this frame: it still takes part in it
  // Drops the entries of the frame in which a still took part, leaving only the following frame to
  // compare.
  journal().clear();
  engine.frame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"b:frame", "b:ik0"}));

  // Another listener added after one was destroyed leaves as many components as before.
  journal().clear();
  // The animator with a and b has become the animator with b and c, so a refresh triggered only by
  // a changed component count would miss c.
  bike.addComponent<Rider>().label = "c";
  engine.frame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"b:frame", "c:frame", "b:ik0", "c:ik0"}));
}

}  // namespace
