/*
 * Checks everything that waits: calls by name, routines, delayed destruction and timed bindings.
 * Time moves only when a test runs frames of 1/60 s, so each expected moment can be worked out
 * from the frame count and the time scale. Game time is multiplied by the scale and real time is
 * not, and the tests set one against the other. Results are read between frames, so they may lag
 * by up to a frame and the tolerances allow for it.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/timed_binding.h"
#include "probe.h"

using namespace platform;
using testing_support::Probe;

namespace {

// Records when each of its waits finished, in game and real seconds.
class Waiter : public Component {
  KESTROVA_COMPONENT(Waiter)
 public:
  // Each is written after its wait ends, so -1 means that the wait has not finished.
  double gameDone = -1, realDone = -1, frameDone = -1;
  int framesSeen = 0;
  Routine waitGame(float s) {
    co_await WaitSeconds{s};
    gameDone = gameTime().time();
  }
  Routine waitReal(float s) {
    co_await WaitRealSeconds{s};
    realDone = gameTime().realtimeSinceStartup();
  }
  Routine waitFrame() {
    co_await NextFrame{};
    frameDone = static_cast<double>(gameTime().frameCount());
  }
  // Counts before it waits, so starting it already gives 1. It has no end of its own and runs
  // until something stops it.
  Routine ticker() {
    for (;;) {
      ++framesSeen;
      co_await NextFrame{};
    }
  }
};

struct ScaleCase {
  float scale;
  bool gameFires;  // within 3 s of real time
};

class TimedByScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimedByScale, DelayedCallsAndGameWaitsCountGameTimeRealWaitsCountRealTime) {
  const ScaleCase c = GetParam();
  Engine e;
  auto& o = e.world().createObject("o");
  auto& p = o.addComponent<Probe>();
  auto& w = o.addComponent<Waiter>();
  e.time().setTimeScale(c.scale);
  p.invoke("Hit", 1.0f);
  w.startRoutine(w.waitGame(1.0f));
  w.startRoutine(w.waitReal(1.0f));
  double hitAt = -1;
  // 180 frames are 3 s of real time: 3 s of game time at scale 1, 5.1 s at 1.7 and none at 0.
  for (int i = 0; i < 180; ++i) {
    e.frame();
    if (p.hits == 1 && hitAt < 0) hitAt = e.time().time();
  }
  EXPECT_NEAR(w.realDone, 1.0, 1.5 / 60) << "real waits ignore the scale";
  if (c.gameFires) {
    EXPECT_EQ(p.hits, 1);
    // Game time moves in jumps of scale / 60, so a call may come that much late: about 0.028 s at
    // scale 1.7.
    EXPECT_NEAR(hitAt, 1.0, c.scale / 60 + 1e-6);
    EXPECT_NEAR(w.gameDone, 1.0, c.scale / 60 + 1e-6);
    // 1 s of game time is 1 / scale seconds of real time.
    EXPECT_NEAR(w.gameDone / c.scale, 1.0 / c.scale, 1.5 / 60);
  } else {
    EXPECT_EQ(p.hits, 0);
    EXPECT_LT(w.gameDone, 0);
    // With game time standing still the call is kept pending, not dropped.
    EXPECT_TRUE(p.isInvoking("Hit"));
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, TimedByScale,
                         ::testing::Values(ScaleCase{0.0f, false}, ScaleCase{1.0f, true},
                                           ScaleCase{1.7f, true}));

TEST(Timing, CancelInvokeAndUnknownMethods) {
  Engine e;
  auto& p = e.world().createObject("o").addComponent<Probe>();
  p.invoke("Hit", 0.5f);
  // A second pending call under the same name; cancelInvoke without a name must clear both. The 60
  // frames below run past both due times.
  p.invoke("Hit", 0.6f);
  EXPECT_TRUE(p.isInvoking("Hit"));
  p.cancelInvoke();
  EXPECT_FALSE(p.isInvoking("Hit"));
  e.runFrames(60);
  EXPECT_EQ(p.hits, 0);

  LogCapture log;
  p.invoke("NoSuchMethod", 0.1f);
  p.invoke("AddHits", 0.1f);  // needs an argument: cannot be called by name
  // Both are refused when they are requested, not when they would fall due.
  EXPECT_EQ(log.count("cannot call"), 2u);
  EXPECT_FALSE(p.isInvoking("NoSuchMethod"));
}

TEST(Timing, DueCallsRunInDueOrderAndRepeat) {
  Engine e;
  testing_support::journal().clear();
  auto& a = e.world().createObject("a").addComponent<Probe>();
  a.label = "a";
  auto& b = e.world().createObject("b").addComponent<Probe>();
  b.label = "b";
  // Requested in the reverse of due order, so running calls in the order of request would fail the
  // test.
  b.invoke("Hit", 0.30f);
  a.invoke("Hit", 0.10f);
  e.runFrames(30);
  std::vector<std::string> hits;
  for (auto& j : testing_support::journal())
    if (j.ends_with(":Hit")) hits.push_back(j);
  EXPECT_EQ(hits, (std::vector<std::string>{"a:Hit", "b:Hit"}));

  a.invokeRepeating("Hit", 0.0f, 0.25f);
  e.runFrames(60);  // 1 s: calls at 0, 0.25, 0.5, 0.75 and 1.0 give 4 or 5
  // One hit is taken off for the single call made earlier.
  EXPECT_GE(a.hits - 1, 4);
  EXPECT_LE(a.hits - 1, 5);
}

TEST(Timing, RoutinesStopWithTheirObjectButNotWithTheComponentSwitch) {
  Engine e;
  auto& o = e.world().createObject("o");
  auto& w = o.addComponent<Waiter>();
  w.startRoutine(w.ticker());
  EXPECT_EQ(w.framesSeen, 1);  // runs to its first wait at once
  e.runFrames(3);
  EXPECT_EQ(w.framesSeen, 4);
  w.setEnabled(false);
  e.runFrames(2);
  EXPECT_EQ(w.framesSeen, 6);
  o.setActive(false);
  e.runFrames(3);
  o.setActive(true);
  e.runFrames(3);
  // The count went from 1 to 4 in three frames and to 6 in two more with the component disabled.
  // Deactivating the object ended the routine for good, so switching the object on again adds
  // nothing.
  EXPECT_EQ(w.framesSeen, 6);
  EXPECT_EQ(e.scheduler().runningRoutines(), 0u);

  // A new routine, to check that destroying the object ends it as well.
  w.startRoutine(w.ticker());
  e.world().destroy(o);
  e.runFrames(2);
  EXPECT_EQ(e.scheduler().runningRoutines(), 0u);
}

TEST(Timing, NextFrameResumesOnTheFollowingFrame) {
  Engine e;
  auto& w = e.world().createObject("o").addComponent<Waiter>();
  e.frame();
  // The routine starts between frames, so its wait must end in the very next one.
  uint64_t startedOn = e.time().frameCount();
  w.startRoutine(w.waitFrame());
  e.frame();
  EXPECT_EQ(w.frameDone, static_cast<double>(startedOn + 1));
}

// A routine that deactivates its own object while it runs must not be torn down mid-step.
class SelfStopper : public Component {
  KESTROVA_COMPONENT(SelfStopper)
 public:
  bool after = false;
  Routine run() {
    co_await NextFrame{};
    gameObject().setActive(false);
    after = true;  // still runs: the routine ends at its next wait
    co_await NextFrame{};
    after = false;
  }
};

TEST(Timing, ARoutineMayDeactivateItsOwnObject) {
  Engine e;
  auto& s = e.world().createObject("o").addComponent<SelfStopper>();
  s.startRoutine(s.run());
  // The first frame resumes the routine and sets the flag. The other three would clear it again if
  // the routine were still alive.
  e.runFrames(4);
  EXPECT_TRUE(s.after);
  EXPECT_EQ(e.scheduler().runningRoutines(), 0u);
}

TEST(Timing, DestroyAfterDelayCountsGameTime) {
  Engine e;
  auto& o = e.world().createObject("o");
  Handle<GameObject> h(o);
  e.time().setTimeScale(0.5f);
  e.world().destroy(o, 1.0f);
  e.runFrames(110);  // 0.92 s of game time
  EXPECT_TRUE(h);
  // 125 frames in all give about 1.04 s of game time at half speed, just past the delay.
  e.runFrames(15);
  EXPECT_FALSE(h);
}

}  // namespace

namespace {

// A timed binding that switches `Flag` on, on an object of its own.
struct TimedFixture {
  // Must stay the first member: members are initialised in declaration order, and both objects
  // below are created in this engine's world.
  Engine engine;
  GameObject& flag = engine.world().createObject("Flag");
  GameObject& holder = engine.world().createObject("Holder");
  TimedBinding* timer = nullptr;

  TimedFixture(float delay, bool realTime) {
    flag.setActive(false);
    // An inactive holder keeps the countdown from starting before the delay and the clock choice
    // are set.
    holder.setActive(false);
    timer = &holder.addComponent<TimedBinding>();
    timer->delay = delay;
    timer->realTime = realTime;
    timer->onElapsed = {{flag.handle(), "GameObject", "SetActive", Value(true)}};
  }
  // Real seconds until the flag went up, or -1 within `limit`.
  double firesAfter(double limit) {
    // Taken before the holder is activated, so that each call measures from its own start.
    const double start = engine.time().realtimeSinceStartup();
    holder.setActive(true);
    while (engine.time().realtimeSinceStartup() - start < limit) {
      engine.frame();
      // A flag that is already up would end this after one frame, so callers must lower it first.
      if (flag.activeSelf()) return engine.time().realtimeSinceStartup() - start;
    }
    return -1;
  }
};

}  // namespace

TEST(Timing, TimedBindingsFireOnceAfterTheirDelayInGameOrRealTime) {
  // A game-time delay of 2 s lasts 2 / scale real seconds: 4 at half speed, and without end at
  // scale 0. In real time it lasts 2 s at either scale.
  struct Case {
    bool realTime;
    float scale;
    double fires;  // real seconds, -1: not within 5 s
  } cases[] = {
      {false, 1, 2}, {false, 0.5f, 4}, {false, 0, -1}, {true, 0, 2}, {true, 2, 2},
  };
  for (const Case& c : cases) {
    TimedFixture f(2, c.realTime);
    f.engine.time().setTimeScale(c.scale);
    const double t = f.firesAfter(5);
    if (c.fires < 0)
      EXPECT_LT(t, 0) << "real " << c.realTime << " scale " << c.scale;
    else
      EXPECT_NEAR(t, c.fires, 0.05) << "real " << c.realTime << " scale " << c.scale;
  }
  // Shown again after it fired: nothing more.
  TimedFixture f(0.5f, false);
  ASSERT_GT(f.firesAfter(1), 0);
  // The flag is lowered so that a second firing would be seen, and the holder so that firesAfter
  // really shows it again.
  f.flag.setActive(false);
  f.holder.setActive(false);
  EXPECT_LT(f.firesAfter(2), 0);
}

TEST(Timing, ATimedBindingHiddenBeforeItsTimeWaitsAgainWhenShown) {
  TimedFixture f(1, false);
  f.holder.setActive(true);
  f.engine.runFrames(30);
  f.holder.setActive(false);  // its countdown stops with the object
  // 1.5 s have now passed since the holder was first shown. A countdown that kept going would have
  // raised the flag.
  f.engine.runFrames(60);
  EXPECT_FALSE(f.flag.activeSelf());
  // The full second is needed again, not the half that was left when the holder was hidden.
  EXPECT_NEAR(f.firesAfter(3), 1, 0.05);
}
