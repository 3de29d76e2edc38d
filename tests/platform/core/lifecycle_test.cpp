/*
 * Runs an engine frame by frame and checks which component hooks fire, in what order and for which
 * objects. Probes append "label:hook" entries to one journal shared by the whole process, and the
 * tests compare positions in it or the whole list. A batch or a scene build holds the created and
 * shown hooks back until the objects are set up, while outside one they run inside addComponent.
 * Started, frame and physics hooks come from engine frames, so a test has to run some before it
 * can expect them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/engine.h"
#include "probe.h"

using namespace platform;
using testing_support::journal;
using testing_support::Probe;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  // Each test gets a new engine, but the journal is a static that outlives it, so entries from
  // earlier tests must be dropped here.
  void SetUp() override { journal().clear(); }
  // Objects built in a batch get their hooks after their values are set, as a scene load does.
  struct Batch {
    World& w;
    explicit Batch(World& world) : w(world) { w.beginBatch(); }
    // Closing the scope is what triggers the held-back created and shown hooks, so the world must
    // still exist at that point.
    ~Batch() { w.endBatch(); }
  };
  // The label is set after addComponent returns. On an active object outside a batch, the first
  // hooks have then already logged under the default label.
  Probe& probe(GameObject& o, std::string label) {
    auto& p = o.addComponent<Probe>();
    p.label = std::move(label);
    return p;
  }
  // Finds the first exact match, so a repeated entry such as "a:frame" gives its earliest
  // position. A missing entry gives -1, which sorts below every real position.
  ptrdiff_t indexOf(const std::string& entry) {
    auto it = std::find(journal().begin(), journal().end(), entry);
    return it == journal().end() ? -1 : it - journal().begin();
  }
  Engine engine;
};

TEST_F(Lifecycle, SceneRunsEveryCreatedBeforeAnyStartedAndStartsBeforeFirstFrame) {
  engine.scenes().setBuildList({{"Three", [&](World& w) {
                                   for (auto name : {"a", "b", "c"}) {
                                     auto& o = w.createObject(name);
                                     auto& p = o.addComponent<Probe>();
                                     p.label = name;
                                     p.logFrames = true;
                                     // Values set after adding are seen by the created hook.
                                   }
                                 }}});
  // The build callback and all created and shown hooks have run by the time this returns.
  engine.scenes().loadNow(0);
  ASSERT_EQ(journal().size(), 6u);  // created + shown for each, nothing started yet
  engine.frame();
  // The last of the three created entries is the mark that each started entry must come after. The
  // order among the three objects is left open.
  ptrdiff_t lastCreated =
      std::max({indexOf("a:created"), indexOf("b:created"), indexOf("c:created")});
  for (auto name : {"a", "b", "c"}) {
    std::string n = name;
    EXPECT_GT(indexOf(n + ":started"), lastCreated) << n;
    EXPECT_LT(indexOf(n + ":started"), indexOf(n + ":frame")) << n;
    EXPECT_LT(indexOf(n + ":created"), indexOf(n + ":shown")) << n;
  }
}

TEST_F(Lifecycle, DisabledComponentsAndInactiveObjectsGetNoCalls) {
  Probe *on, *off, *never;
  {
    // The inner scope ends the batch before any frame runs, so the hooks see the disabled switch
    // and the inactive object, not the defaults.
    Batch batch(engine.world());
    auto& o = engine.world().createObject("o");
    on = &probe(o, "on");
    off = &probe(o, "off");
    off->setEnabled(false);
    auto& hidden = engine.world().createObject("hidden");
    hidden.setActive(false);
    never = &probe(hidden, "never");
  }
  engine.runFrames(3);
  EXPECT_EQ(on->frames, 3);
  EXPECT_EQ(on->lateFrames, 3);
  EXPECT_EQ(off->frames, 0);
  EXPECT_FALSE(off->started());
  EXPECT_EQ(never->frames, 0);
  EXPECT_EQ(indexOf("never:created"), -1);  // created waits for the first activation
  EXPECT_NE(indexOf("off:created"), -1);    // a disabled component on an active object is created
  EXPECT_EQ(indexOf("off:shown"), -1);
}

TEST_F(Lifecycle, ReactivationShowsAgainButCreatesAndStartsOnce) {
  // Without the batch the first two entries would read "p:created" and "p:shown", since the label
  // is set after the component is added.
  engine.world().beginBatch();
  auto& parent = engine.world().createObject("parent");
  auto& child = engine.world().createObject("child", &parent);
  auto& p = probe(child, "c");
  engine.world().endBatch();
  engine.frame();
  // This changes only what the child inherits: its own switch stays on, yet its probe is hidden.
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  engine.frame();
  parent.setActive(true);
  engine.frame();
  p.setEnabled(false);
  p.setEnabled(true);
  // The first two entries come from endBatch and started from the first frame. The next hidden and
  // shown pair comes from the parent's switch, the last pair from the component's own.
  std::vector<std::string> want = {"c:created", "c:shown",  "c:started", "c:hidden",
                                   "c:shown",   "c:hidden", "c:shown"};
  EXPECT_EQ(journal(), want);
  // Three frames ran, but the middle one fell while the parent was inactive.
  EXPECT_EQ(p.frames, 2);
}

TEST_F(Lifecycle, ComponentsAddedToAnActiveObjectRunTheirHooksAtOnce) {
  auto& o = engine.world().createObject("o");
  auto& p = o.addComponent<Probe>();
  // Both hooks logged inside addComponent, before a label could be set, so they carry the default
  // "p".
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:created", "p:shown"}));
  EXPECT_FALSE(p.started()) << "started waits for the next frame";
  engine.frame();
  EXPECT_TRUE(p.started());
}

TEST_F(Lifecycle, PhysicsStepsFollowTheTimeScale) {
  struct Case {
    float scale;
    int frames;
    int steps;
  };
  // 60 frames of 1/60 s: one second of real time, 0.02 s steps.
  for (Case c : {Case{1.0f, 60, 50}, Case{0.0f, 60, 0}, Case{1.7f, 60, 85}, Case{0.5f, 60, 25}}) {
    // A new engine for each case starts the clocks and the step count at zero.
    Engine e;
    auto& o = e.world().createObject("o");
    auto& p = o.addComponent<Probe>();
    e.time().setTimeScale(c.scale);
    e.runFrames(c.frames);
    // The expected count is scale * 1 s / 0.02 s, so 1.7 gives 85 and 0.5 gives 25. One step of
    // slack allows for rounding at the last step boundary.
    EXPECT_NEAR(p.steps, c.steps, 1) << "scale " << c.scale;
    EXPECT_NEAR(e.time().time(), c.scale, 1e-3) << "scale " << c.scale;
    EXPECT_NEAR(e.time().realtimeSinceStartup(), 1.0, 1e-3);
  }
}

struct Reader : Component {
  KESTROVA_COMPONENT(Reader)
 public:
  // A value still at -1 means that the hook never ran.
  float inStep = -1, inFrame = -1;
  void onPhysicsStep() override { inStep = gameTime().deltaTime(); }
  void onFrame() override { inFrame = gameTime().deltaTime(); }
};

TEST_F(Lifecycle, DeltaTimeIsTheStepLengthInsideAPhysicsStep) {
  auto& r = engine.world().createObject("r").addComponent<Reader>();
  engine.time().setTimeScale(2.0f);
  // Two frames at scale 2 add about 0.067 s of game time, enough for at least one 0.02 s step, so
  // both fields get written.
  engine.runFrames(2);
  // A higher scale gives more steps, not longer ones; a scaled step would read 0.04.
  EXPECT_FLOAT_EQ(r.inStep, 0.02f);
  EXPECT_FLOAT_EQ(r.inFrame, 2.0f / 60.0f);
}

TEST_F(Lifecycle, FindsByNameTagAndTypeSeeActiveObjectsOnly) {
  auto& a = engine.world().createObject("Main Camera");
  a.setTag("Player");
  auto& b = engine.world().createObject("panel");
  b.setTag("Player");
  probe(b, "b");
  auto& c = engine.world().createObject("child", &b);
  b.setActive(false);
  EXPECT_EQ(engine.world().find("Main Camera"), &a);
  EXPECT_EQ(engine.world().find("panel"), nullptr);
  EXPECT_EQ(engine.world().findPath("/panel/child"), &c);  // paths reach inactive objects
  // Both objects carry the tag, but "panel" is inactive and is left out until it is switched on
  // below.
  EXPECT_EQ(engine.world().findAllWithTag("Player").size(), 1u);
  EXPECT_EQ(engine.world().findObjectOfType<Probe>(), nullptr);
  b.setActive(true);
  EXPECT_EQ(engine.world().findAllWithTag("Player").size(), 2u);
  EXPECT_NE(engine.world().findObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(engine.world().find("panel/child"), &c);
}

}  // namespace

namespace {

class Finder : public Component {
  KESTROVA_COMPONENT(Finder)
 public:
  bool sawLater = false;
  void onCreated() override { sawLater = gameObject().world().findWithTag("later") != nullptr; }
};

TEST(BatchLifecycle, ACreatedHookFindsObjectsBuiltLaterInTheSameBatch) {
  Engine e;
  e.world().beginBatch();
  // This object is complete before "second" exists. Had its created hook run inside addComponent,
  // the search would have found nothing.
  auto& f = e.world().createObject("first").addComponent<Finder>();
  e.world().createObject("second").setTag("later");
  e.world().endBatch();
  EXPECT_TRUE(f.sawLater);
}

}  // namespace

namespace {
// On being shown, counts the active probes under its object.
class ChildCounter : public platform::Component {
  KESTROVA_COMPONENT(ChildCounter)
 public:
  size_t seen = 0;
  void onShown() override { seen = gameObject().getComponentsInChildren<Probe>().size(); }
};
}  // namespace

TEST_F(Lifecycle, AParentShownSeesItsWholeSubtreeActive) {
  platform::Engine engine;
  auto& w = engine.world();
  auto& parent = w.createObject("Parent");
  // With the root inactive from the start, the hooks of everything added below wait for the single
  // activation at the end.
  parent.setActive(false);
  auto& counter = parent.addComponent<ChildCounter>();
  auto& child = w.createObject("Child", &parent);
  child.addComponent<Probe>();
  w.createObject("Grandchild", &child).addComponent<Probe>();
  auto& off = w.createObject("Off", &parent);
  off.setActive(false);
  off.addComponent<Probe>();
  parent.setActive(true);
  // The probes on Child and Grandchild count, while Off stays inactive through its own switch. If
  // activation ran hooks while still walking down the tree, the parent would see fewer.
  EXPECT_EQ(counter.seen, 2u);
}
