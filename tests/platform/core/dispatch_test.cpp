// The per-frame passes: which components each hook calls, in which order, and what a change made
// during a frame or during the pass itself does to it.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

using namespace platform;

namespace {

std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

// Logs every per-frame hook as "label:hook" and runs an optional action inside one of them.
class Logger : public Component {
  KESTROVA_COMPONENT(Logger)
 public:
  std::string label = "?";
  std::function<void()> onStep, onUpdate, onLate, onAct;
  static void reflect(TypeBuilder<Logger>& t) {
    t.field("label", &Logger::label).op("Act", &Logger::Act);
  }
  void Act() {
    if (onAct) onAct();
  }
  void onPhysicsStep() override { note("step", onStep); }
  void onFrame() override { note("frame", onUpdate); }
  void onLateFrame() override { note("late", onLate); }

 private:
  void note(const char* hook, std::function<void()>& action) {
    calls().push_back(label + ":" + hook);
    if (action) action();
  }
};

// Overrides the frame hook only.
class FrameOnly : public Component {
  KESTROVA_COMPONENT(FrameOnly)
 public:
  void onFrame() override { calls().push_back("frameOnly:frame"); }
};
// Inherits the frame hook and names itself: the inherited override counts.
class InheritsFrame : public FrameOnly {
  KESTROVA_COMPONENT(InheritsFrame)
};
// Adds a late hook without naming itself: it must still be called.
class UnnamedLate : public FrameOnly {
 public:
  void onLateFrame() override { calls().push_back("unnamed:late"); }
};
// Overrides no per-frame hook.
class Quiet : public Component {
  KESTROVA_COMPONENT(Quiet)
 public:
  void onShown() override {}
};

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override { calls().clear(); }
  Logger& logger(GameObject& o, std::string label) {
    auto& l = o.addComponent<Logger>();
    l.label = std::move(label);
    return l;
  }
  // The calls of one hook in the log, in order.
  static std::vector<std::string> only(const std::string& hook) {
    std::vector<std::string> out;
    for (const std::string& c : calls())
      if (c.size() > hook.size() && c.compare(c.size() - hook.size(), hook.size(), hook) == 0)
        out.push_back(c.substr(0, c.size() - hook.size() - 1));
    return out;
  }
  // One frame with exactly one physics step.
  void frame() {
    engine.time().setTimeScale(1.2f);  // 1/60 s x 1.2 = one 0.02 s step per frame
    calls().clear();
    engine.frame();
  }
  Engine engine;
};

using Labels = std::vector<std::string>;

TEST_F(Dispatch, EveryHookCallsComponentsInTheOrderTheyWereAdded) {
  World& w = engine.world();
  auto& a = w.createObject("a");
  auto& b = w.createObject("b", &a);
  auto& c = w.createObject("c");
  logger(a, "a1");
  logger(c, "c1");
  logger(b, "b1");
  logger(a, "a2");  // a's second component comes after the others added before it
  auto& c2 = logger(c, "c2");
  auto& gone = logger(c, "gone");
  logger(c, "c3");
  frame();
  for (const char* hook : {"step", "frame", "late"})
    EXPECT_EQ(only(hook), (Labels{"a1", "c1", "b1", "a2", "c2", "gone", "c3"})) << hook;

  // Hidden and shown again, a component keeps its place; a removed one leaves no gap.
  c2.setEnabled(false);
  a.setActive(false);
  w.destroy(gone);
  frame();  // the destroy takes effect at the end of this frame
  EXPECT_EQ(only("frame"), (Labels{"c1", "gone", "c3"}));
  c2.setEnabled(true);
  a.setActive(true);
  frame();
  for (const char* hook : {"step", "frame", "late"})
    EXPECT_EQ(only(hook), (Labels{"a1", "c1", "b1", "a2", "c2", "c3"})) << hook;

  // A copy adds its components in tree order, after everything that exists.
  w.instantiate(a);
  logger(w.createObject("d"), "d1");
  frame();
  for (const char* hook : {"step", "frame", "late"})
    EXPECT_EQ(only(hook), (Labels{"a1", "c1", "b1", "a2", "c2", "c3", "a1", "a2", "b1", "d1"}))
        << hook;
}

TEST_F(Dispatch, ChangesMadeDuringAPassFollowTheOrder) {
  // An actor in the middle of the order acts on a target placed before or after it, from its
  // frame hook; the target's calls in that frame and the next are what the order implies.
  enum class Act { Disable, Enable, Deactivate, Activate, DestroyComponent, DestroyObject };
  struct Case {
    const char* why;
    Act act;
    bool targetAfter;
    bool targetStartsOn;
    Labels frameNow, lateNow, frameNext;
  };
  const Case cases[] = {
      {"a later one disabled is skipped",
       Act::Disable,
       true,
       true,
       {"x", "actor"},
       {"x", "actor"},
       {"x", "actor"}},
      {"an earlier one disabled was already called",
       Act::Disable,
       false,
       true,
       {"x", "target", "actor"},
       {"x", "actor"},
       {"x", "actor"}},
      {"a later one enabled is called in the same pass",
       Act::Enable,
       true,
       false,
       {"x", "actor", "target"},
       {"x", "actor", "target"},
       {"x", "actor", "target"}},
      {"an earlier one enabled waits for the next pass",
       Act::Enable,
       false,
       false,
       {"x", "actor"},
       {"x", "target", "actor"},
       {"x", "target", "actor"}},
      {"a later object deactivated is skipped",
       Act::Deactivate,
       true,
       true,
       {"x", "actor"},
       {"x", "actor"},
       {"x", "actor"}},
      {"a later object activated is called",
       Act::Activate,
       true,
       false,
       {"x", "actor", "target"},
       {"x", "actor", "target"},
       {"x", "actor", "target"}},
      {"a later one destroyed is called until the frame ends",
       Act::DestroyComponent,
       true,
       true,
       {"x", "actor", "target"},
       {"x", "actor", "target"},
       {"x", "actor"}},
      {"a later object destroyed is called until the frame ends",
       Act::DestroyObject,
       true,
       true,
       {"x", "actor", "target"},
       {"x", "actor", "target"},
       {"x", "actor"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Engine e;
    World& w = e.world();
    e.time().setTimeScale(1.2f);
    Logger* target = nullptr;
    auto makeTarget = [&] {
      auto& o = w.createObject("target");
      target = &o.addComponent<Logger>();
      target->label = "target";
    };
    w.createObject("x").addComponent<Logger>().label = "x";
    if (!c.targetAfter) makeTarget();
    auto& actor = w.createObject("actor").addComponent<Logger>();
    actor.label = "actor";
    if (c.targetAfter) makeTarget();
    e.frame();  // everyone starts
    if (!c.targetStartsOn) {
      if (c.act == Act::Enable) target->setEnabled(false);
      if (c.act == Act::Activate) target->gameObject().setActive(false);
    }
    bool acted = false;
    actor.onUpdate = [&] {
      if (acted) return;
      acted = true;
      switch (c.act) {
        case Act::Disable:
          target->setEnabled(false);
          break;
        case Act::Enable:
          target->setEnabled(true);
          break;
        case Act::Deactivate:
          target->gameObject().setActive(false);
          break;
        case Act::Activate:
          target->gameObject().setActive(true);
          break;
        case Act::DestroyComponent:
          w.destroy(*target);
          break;
        case Act::DestroyObject:
          w.destroy(target->gameObject());
          break;
      }
    };
    calls().clear();
    e.frame();
    EXPECT_EQ(only("frame"), c.frameNow);
    EXPECT_EQ(only("late"), c.lateNow);
    calls().clear();
    e.frame();
    EXPECT_EQ(only("frame"), c.frameNext);
  }
}

// Runs an action after the components' physics-step pass, as the physics does.
class StepModule : public EngineModule {
 public:
  std::function<void()> action;
  void physicsStep(Engine&, float) override {
    if (action) std::exchange(action, nullptr)();
  }
};

TEST_F(Dispatch, ChangesMadeBetweenPassesReachTheLaterPasses) {
  World& w = engine.world();
  auto& module = engine.addModule(std::make_unique<StepModule>());
  auto& first = logger(w.createObject("first"), "first");
  auto& hidden = logger(w.createObject("h"), "h");
  auto& shown = logger(w.createObject("s"), "s");
  auto& added = w.createObject("added");
  frame();
  shown.setEnabled(false);
  module.action = [&] {
    hidden.setEnabled(false);
    shown.setEnabled(true);
    logger(added, "new");  // starts before the frame pass, as after every physics step
  };
  frame();
  EXPECT_EQ(only("step"), (Labels{"first", "h"}));
  EXPECT_EQ(only("frame"), (Labels{"first", "s", "new"}));
  EXPECT_EQ(only("late"), (Labels{"first", "s", "new"}));
  // A delayed call runs between the frame and late passes.
  first.onAct = [&] { shown.setEnabled(false); };
  first.invoke("Act", 0);
  frame();
  EXPECT_EQ(only("frame"), (Labels{"first", "s", "new"}));
  EXPECT_EQ(only("late"), (Labels{"first", "new"}));
}

TEST_F(Dispatch, AHookIsCalledOnlyOnComponentsWhoseClassOverridesIt) {
  struct Case {
    const char* why;
    uint8_t hooks;
    uint8_t want;
  };
  namespace h = frame_hooks;
  const Case cases[] = {
      {"all three", Logger::staticType().frameHooksOf(typeid(Logger)), h::kAll},
      {"frame only", FrameOnly::staticType().frameHooksOf(typeid(FrameOnly)), h::kFrame},
      {"inherited", InheritsFrame::staticType().frameHooksOf(typeid(InheritsFrame)), h::kFrame},
      {"none", Quiet::staticType().frameHooksOf(typeid(Quiet)), 0},
      {"an unnamed subclass", FrameOnly::staticType().frameHooksOf(typeid(UnnamedLate)), h::kAll},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hooks, c.want) << c.why;

  World& w = engine.world();
  auto& o = w.createObject("o");
  o.addComponent<Quiet>();
  o.addComponent<FrameOnly>();
  o.addComponent<InheritsFrame>();
  o.addOwned(std::make_unique<UnnamedLate>());
  frame();
  EXPECT_EQ(w.listedFor(h::kPhysicsStep), 1u);  // the unnamed subclass, taken as overriding all
  EXPECT_EQ(w.listedFor(h::kFrame), 3u);
  EXPECT_EQ(w.listedFor(h::kLateFrame), 1u);
  EXPECT_EQ(calls(),
            (Labels{"frameOnly:frame", "frameOnly:frame", "frameOnly:frame", "unnamed:late"}));
  o.setActive(false);
  EXPECT_EQ(w.listedFor(h::kFrame), 0u);
  o.setActive(true);
  w.destroy(o);
  frame();
  EXPECT_EQ(w.listedFor(h::kFrame), 0u);
}

// Random enables, activations, additions and destroys made from inside the hooks; every call is
// checked against the rule: the components passed over since the previous call, in the order
// they were added, were neither shown nor started when their turn came.
TEST_F(Dispatch, RandomChangesDuringPassesKeepTheRule) {
  World& w = engine.world();
  std::mt19937 rng(7);
  std::vector<Handle<Logger>> all;  // in the order added
  std::vector<Handle<GameObject>> objects;
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  size_t next = 0;  // the index after the previous call of the current pass
  bool inPass = false;
  int checked = 0;
  auto eligible = [](const Handle<Logger>& h) {
    return h && h->isActiveAndEnabled() && h->started();
  };
  std::function<void(Logger&)> act;
  auto add = [&](GameObject& o) {
    auto& l = o.addComponent<Logger>();
    l.label = std::to_string(all.size());
    all.emplace_back(&l);
    Logger* self = &l;
    l.onStep = l.onUpdate = l.onLate = [&act, self] { act(*self); };
  };
  act = [&](Logger& self) {
    ASSERT_TRUE(inPass);
    size_t me = std::stoul(self.label);
    ASSERT_GE(me, next) << "called out of order";
    for (size_t k = next; k < me; ++k) EXPECT_FALSE(eligible(all[k])) << k << " passed over";
    EXPECT_TRUE(eligible(all[me]));
    next = me + 1;
    ++checked;
    if (rng() % 3 != 0) return;
    Logger* l = all[pick(all.size())].get();
    GameObject* o = objects[pick(objects.size())].get();
    switch (rng() % 7) {
      case 0:
      case 1:
        if (l) l->setEnabled(!l->enabled());
        break;
      case 2:
        if (o) o->setActive(!o->activeSelf());
        break;
      case 3:
        if (o && all.size() < 400) add(*o);
        break;
      case 4:
        if (l && rng() % 4 == 0) w.destroy(*l);
        break;
      case 5:
        if (o && rng() % 8 == 0) w.destroy(*o);
        break;
      case 6:
        if (o && objects.size() < 100) {
          objects.emplace_back(&w.createObject("o", rng() % 2 ? o : nullptr));
          add(*objects.back());
        }
        break;
    }
  };
  for (int i = 0; i < 12; ++i) {
    objects.emplace_back(
        &w.createObject("o", i > 3 ? objects[pick(objects.size())].get() : nullptr));
    for (int k = 0; k < 3; ++k) add(*objects.back());
  }
  auto pass = [&](void (World::*run)()) {
    next = 0;
    inPass = true;
    (w.*run)();
    inPass = false;
    // Components added during the pass wait; the rest after the last call were not due.
    for (size_t k = next; k < all.size(); ++k)
      EXPECT_FALSE(all[k] && all[k]->started() && eligible(all[k])) << k << " left out";
  };
  for (int f = 0; f < 200; ++f) {
    w.runPendingStarts();
    pass(&World::dispatchPhysicsStep);
    w.runPendingStarts();
    pass(&World::dispatchFrame);
    w.runPendingStarts();
    pass(&World::dispatchLateFrame);
    w.processDestroys();
    std::erase_if(objects, [](const Handle<GameObject>& o) { return !o; });
    if (objects.empty()) objects.emplace_back(&w.createObject("o"));
  }
  EXPECT_GT(checked, 5000);
}

}  // namespace
