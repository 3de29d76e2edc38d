/*
 * Checks how long objects live and how they are identified: when handles go null, what a copied
 * tree points to, what outlasts a scene load, and how fields and operations are reached by name.
 * Destruction and scene loads wait for the end of the frame, so several tests assert once before
 * engine.frame() and again after it. Reflection calls return text that explains a refusal. The
 * journal and the probe's static are shared by the process, so a test that reads the journal
 * clears it first.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "probe.h"

using namespace platform;
using testing_support::journal;
using testing_support::Probe;

namespace {

TEST(Handles, ReadNullOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
  // The registry is shared by the process and may already hold entries, so the test compares with
  // this count instead of zero.
  size_t baseline = HandleRegistry::instance().liveCount();
  {
    Engine e;
    auto& parent = e.world().createObject("parent");
    auto& child = e.world().createObject("child", &parent);
    Probe& p = child.addComponent<Probe>();
    Handle<GameObject> hp(parent), hc(child);
    Handle<Probe> hprobe(p);
    // Destroying the parent also takes the child and the child's probe, which is why all three
    // handles read null after the frame.
    e.world().destroy(parent);
    EXPECT_TRUE(hc) << "destroy is deferred to the end of the frame";
    EXPECT_EQ(e.world().find("parent"), nullptr) << "but finds no longer see it";
    e.frame();
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hprobe);
    EXPECT_EQ(hprobe.get(), nullptr);
    // A new object in a reused slot is not reachable through the old handle.
    auto& again = e.world().createObject("again");
    EXPECT_FALSE(hp);
    EXPECT_NE(hp.get(), &again);
  }
  // The inner scope has closed, so the engine and its world, including "again", are gone by now.
  EXPECT_EQ(HandleRegistry::instance().liveCount(), baseline) << "everything was freed";
}

TEST(Handles, DestroyRunsHiddenThenDestroyedAndDropsPendingCalls) {
  Engine e;
  journal().clear();
  auto& o = e.world().createObject("o");
  auto& p = o.addComponent<Probe>();
  // This call is due after 0.5 s, about 30 frames, but only two frames run. It is still pending
  // when its object goes and must be dropped with it.
  p.invoke("Hit", 0.5f);
  e.frame();
  e.world().destroy(o);
  e.frame();
  // Started comes from the frame before the destroy, hidden and destroyed from the destroy itself.
  // No "p:Hit" may appear.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:created", "p:shown", "p:started", "p:hidden",
                                                 "p:destroyed"}));
  EXPECT_EQ(e.scheduler().pendingInvokes(), 0u);
}

TEST(Handles, DestroyingAComponentLeavesItsObject) {
  Engine e;
  auto& o = e.world().createObject("o");
  auto& p = o.addComponent<Probe>();
  Handle<Probe> h(p);
  // Given a component instead of an object, destroy removes that component alone.
  e.world().destroy(p);
  e.frame();
  EXPECT_FALSE(h);
  EXPECT_EQ(o.getComponent<Probe>(), nullptr);
  EXPECT_EQ(e.world().find("o"), &o);
}

TEST(Copies, AreDeepAndRemapReferencesInsideTheCopiedTree) {
  Engine e;
  auto& outside = e.world().createObject("outside");
  auto& tmpl = e.world().createObject("Bike");
  tmpl.setTag("Ai");
  auto& wheel = e.world().createObject("Wheel", &tmpl);
  wheel.transform().setLocalPosition({0, 0, 1.2f});
  auto& rootProbe = tmpl.addComponent<Probe>();
  auto& wheelProbe = wheel.addComponent<Probe>();
  // Switched off so that the copy can show that the enabled state is copied too.
  wheelProbe.setEnabled(false);
  rootProbe.label = "root";
  rootProbe.hits = 7;
  rootProbe.target = wheel.handle();
  rootProbe.peer = Handle<Probe>(wheelProbe);
  // Covers the three kinds of reference: to an object outside the tree, to a child, and to the
  // root itself. Only the last two may be redirected to the copy.
  rootProbe.targets = {outside.handle(), wheel.handle(), tmpl.handle()};
  tmpl.transform().setPosition({5, 0, 0});

  // The template's own hooks logged while it was being built. Clearing them makes the first entry
  // below belong to the copy.
  journal().clear();
  GameObject& copy = e.world().instantiate(tmpl);
  auto* cp = copy.getComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  // The wheel is the only child of the template, so child 0 of the copy is its counterpart.
  GameObject* copyWheel = &copy.transform().child(0).gameObject();
  EXPECT_NE(copyWheel, &wheel);
  EXPECT_EQ(copy.tag(), "Ai");
  EXPECT_EQ(cp->label, "root");
  EXPECT_EQ(cp->hits, 7);
  EXPECT_EQ(cp->target.get(), copyWheel);
  EXPECT_EQ(cp->peer.get(), copyWheel->getComponent<Probe>());
  ASSERT_EQ(cp->targets.size(), 3u);
  EXPECT_EQ(cp->targets[0].get(), &outside) << "references out of the tree stay";
  EXPECT_EQ(cp->targets[1].get(), copyWheel);
  EXPECT_EQ(cp->targets[2].get(), &copy);
  EXPECT_FALSE(copyWheel->getComponent<Probe>()->enabled());
  // Without a parent the local pose is also the world pose, so the copy stands exactly where the
  // template does.
  EXPECT_EQ(copy.transform().position(), (Vec3{5, 0, 0}));
  EXPECT_NEAR(copyWheel->transform().position().z, 1.2f, 1e-6f);
  // The copy's hooks ran after its fields were set.
  EXPECT_EQ(journal().front(), "root:created");
}

TEST(Copies, UnderAParentKeepTheTemplatesLocalPose) {
  Engine e;
  auto& parent = e.world().createObject("parent");
  parent.transform().setPosition({10, 0, 0});
  auto& tmpl = e.world().createObject("fx");
  tmpl.transform().setPosition({1, 2, 3});
  auto& c = e.world().instantiate(tmpl, &parent);
  // The template's numbers are kept as a local pose, so the world x is 10 + 1 = 11. Keeping the
  // world pose instead would have made the local x -9.
  EXPECT_EQ(c.transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(c.transform().position(), (Vec3{11, 2, 3}));
}

TEST(Scenes, ReloadKeepsStaticsAndKeptObjectsAndRebuildsTheRest) {
  Engine e;
  // Counts runs of the Gameplay build: one for the load and one more for the reload.
  int builds = 0;
  e.scenes().setBuildList({{"Start", [](World& w) { w.createObject("logo"); }},
                           {"Gameplay", [&](World& w) {
                              ++builds;
                              w.createObject("track").addComponent<Probe>();
                            }}});
  e.scenes().loadNow(0);
  auto& service = e.world().createObject("AdsManager");
  // The mark has to hold through both loads below, the one by name and the reload.
  e.world().keepAcrossLoads(service);
  Probe::statics = 42;
  EXPECT_TRUE(e.scenes().loadScene("Gameplay"));
  EXPECT_NE(e.world().find("logo"), nullptr) << "a load takes effect at the end of the frame";
  e.frame();
  EXPECT_EQ(e.world().find("logo"), nullptr);
  // After the reload a new "track" has the same name, so only this handle can tell that the old
  // one is gone.
  Handle<GameObject> track(e.world().find("track"));
  ASSERT_TRUE(track);
  EXPECT_EQ(e.scenes().currentIndex(), 2 - 1);
  EXPECT_EQ(e.scenes().currentName(), "Gameplay");
  e.runFrames(30);
  // 30 frames of 1/60 s, counted from the load and not from the engine's start.
  EXPECT_NEAR(e.time().timeSinceLevelLoad(), 0.5, 1e-3);

  e.scenes().reload();
  e.frame();
  EXPECT_FALSE(track) << "the old scene's objects are gone";
  EXPECT_NE(e.world().find("track"), nullptr);
  EXPECT_EQ(builds, 2);
  EXPECT_NE(e.world().find("AdsManager"), nullptr);
  EXPECT_EQ(Probe::statics, 42);
  // The reload restarted this clock, which read 0.5 before it. The limit leaves room for one frame
  // of about 0.017 s.
  EXPECT_LT(e.time().timeSinceLevelLoad(), 0.02);

  LogCapture log;
  EXPECT_FALSE(e.scenes().loadScene("Nowhere"));
  // The build list has two entries, so index 7 is out of range. Each of the two refusals returns
  // false and logs one line.
  EXPECT_FALSE(e.scenes().loadScene(7));
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(Reflection, FieldsAndOperationsByName) {
  Engine e;
  auto& o = e.world().createObject("o");
  auto& p = o.addComponent<Probe>();
  const TypeInfo& t = p.type();
  EXPECT_EQ(t.name(), "Probe");
  EXPECT_EQ(t.field("hits")->set(p, Value(3)), "");
  EXPECT_EQ(p.hits, 3);
  EXPECT_NE(t.field("hits")->set(p, Value("three")), "");
  EXPECT_EQ(t.field("speed")->set(p, Value(2)), "") << "a whole number is a number";
  EXPECT_FLOAT_EQ(p.speed, 2.0f);
  auto& bare = e.world().createObject("bare");
  // An object given to a component field is searched for that component. "bare" has no Probe and
  // is refused with its path, while "o" below resolves to p.
  EXPECT_EQ(t.field("peer")->set(p, Value(bare.handle())), "\"/bare\" has no Probe");
  EXPECT_EQ(t.field("peer")->set(p, Value(o.handle())), "");
  EXPECT_EQ(p.peer.get(), &p);
  EXPECT_EQ(t.field("targets")->shape.describe(), "a list of an object path");

  // One operation for each argument kind: none, whole number, text, real number and flag.
  struct Call {
    const char* op;
    Value arg;
  };
  for (const Call& c :
       {Call{"Hit", Value()}, Call{"AddHits", Value(4)}, Call{"SetLabel", Value("go")},
        Call{"SetSpeed", Value(1.5)}, Call{"SetFlag", Value(true)}})
    EXPECT_EQ(t.op(c.op)->call(p, c.arg), "") << c.op;
  // 3 from the field, 1 from Hit and 4 from AddHits. The refused "three" changed nothing.
  EXPECT_EQ(p.hits, 8);
  EXPECT_EQ(p.label, "go");
  EXPECT_FLOAT_EQ(p.speed, 1.5f);
  EXPECT_TRUE(p.flag);
  EXPECT_NE(t.op("AddHits")->call(p, Value("x")), "");
  // An unknown name gives null, so a caller must check the result before calling through it.
  EXPECT_EQ(t.op("nope"), nullptr);
  EXPECT_EQ(o.getComponentNamed("Probe"), &p);
  EXPECT_EQ(o.getComponentNamed("BikeAIController"), nullptr);
}

TEST(RandomSource, RangesAndSeeds) {
  Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 20000; ++i) {
    int v = a.range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the top of an int range is excluded";
    EXPECT_EQ(v, b.range(0, 3));
    // Two seeds may agree on single draws from 0 to 2, so one difference in the whole run is
    // enough.
    differs |= v != c.range(0, 3);
    float f = a.range(1.0f, 2.0f);
    // These results are dropped, but the draws keep all three sources at the same place in their
    // sequences. Without them the next comparison of a with b would be between different draws.
    b.range(1.0f, 2.0f);
    c.range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.range(3.0f, 3.0f), 3.0f);
  // An empty or reversed int range has no value below its top, so it gives its first argument.
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(a.range(5, 2), 5);
}

}  // namespace

namespace {

struct Tuning {
  struct Limits {
    float top = 220;
  } limits;
  int gears = 6;
};

class Tuned : public Component {
  KESTROVA_COMPONENT(Tuned)
 public:
  Tuning tuning;
  static void reflect(TypeBuilder<Tuned>& t) {
    // The dotted text is the key for lookups; the member pointers after it lead from the component
    // through each nested struct to the value.
    t.field("tuning.gears", &Tuned::tuning, &Tuning::gears)
        .field("tuning.limits.top", &Tuned::tuning, &Tuning::limits, &Tuning::Limits::top);
  }
};

TEST(Reflection, MembersOfMemberStructsAreFieldsByDottedName) {
  Engine e;
  auto& t = e.world().createObject("o").addComponent<Tuned>();
  const TypeInfo& type = t.type();
  EXPECT_EQ(type.field("tuning.limits.top")->set(t, Value(100.0)), "");
  EXPECT_FLOAT_EQ(t.tuning.limits.top, 100.0f);
  // Integer fields are read back as int64_t, although the member itself is an int.
  EXPECT_EQ(type.field("tuning.gears")->get(t).as<int64_t>(), 6);
  EXPECT_EQ(type.field("tuning.gears")->shape.kind, FieldKind::Int);
}

}  // namespace
