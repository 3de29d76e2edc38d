/*
 * Pins down the rotation and transform maths: the sign and order of Euler turns, poses carried
 * through parents, and the notices sent to watchers. The transform tests build a small tree in an
 * Engine of their own, write to one object and read another, so a change has to travel through the
 * hierarchy. World poses are remembered between reads, so some tests read first to fill that
 * memory, then make a change, then compare against freshPosition and freshRotation. Written-out
 * values are compared within a tolerance, while two computations of the same pose must agree
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

using namespace platform;

namespace {

// The tolerance is absolute and applies to each component separately. EXPECT rather than ASSERT
// lets one failure report all three components.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Rotations, FollowTheWorldsAxisConvention) {
  struct Case {
    Vec3 euler;
    Vec3 in, out;
    const char* why;
  };
  // The cases with two angles are picked so that the wrong order gives another answer. With {90,
  // 90, 0}, pitch first sends forward to (0, -1, 0) and heading about the vertical leaves it
  // there; heading first would give (1, 0, 0), which pitch then leaves alone.
  const Case cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}, "positive heading turns forward to the right"},
      {{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}, "negative heading turns forward to the left"},
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}, "positive pitch tips forward down"},
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}, "positive roll lifts the right side"},
      // Roll first, then pitch, then heading.
      {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}, "pitch then heading"},
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}, "roll then heading"},
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}, "roll then pitch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    expectNear(Quat::euler(c.euler) * c.in, c.out);
  }
}

TEST(Rotations, EulerAnglesRoundTripInZeroTo360) {
  const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {45, 135, 300}, {0, 0, 0}};
  for (Vec3 e : cases) {
    Vec3 back = Quat::euler(e).eulerAngles();
    // Compares the rotations, not the angles, because two different triples can describe the same
    // rotation.
    EXPECT_LT(angleBetween(Quat::euler(back), Quat::euler(e)), 0.01f);
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
  }
  // The angles themselves are checked here: -90 has to come back as 270, the same heading within
  // the 0 to 360 range.
  expectNear(Quat::euler({0, -90, 0}).eulerAngles(), {0, 270, 0}, 1e-3f);
  // Straight up or down folds the roll into the heading.
  Vec3 lock = Quat::euler({90, 30, 0}).eulerAngles();
  EXPECT_LT(angleBetween(Quat::euler(lock), Quat::euler({90, 30, 0})), 0.05f);
}

// Replays depend on euler giving exactly heading * pitch * roll of angleAxis, to the last bit.
TEST(Rotations, EulerIsExactlyTheProductOfItsThreeAxisRotations) {
  for (int i = 0; i < 2000; ++i) {
    const float f = static_cast<float>(i);
    // Each angle sweeps from -360 up to just under 360, at its own rate so that the combinations
    // vary. For i = 1 they are about -322.9, -348.7 and -354.3; for i = 20 the first has wrapped,
    // 742 becoming 22 and then -338.
    const Vec3 e{std::fmod(f * 37.1f, 720.0f) - 360, std::fmod(f * 11.3f, 720.0f) - 360,
                 std::fmod(f * 5.7f, 720.0f) - 360};
    // Grouped as (heading * pitch) * roll. Float multiplication is not associative, so another
    // grouping could differ in the last bit even though it is the same rotation on paper.
    const Quat want = Quat::angleAxis(e.y, Vec3::up()) * Quat::angleAxis(e.x, Vec3::right()) *
                      Quat::angleAxis(e.z, Vec3::forward());
    const Quat got = Quat::euler(e);
    // ASSERT stops at the first mismatch instead of reporting up to 2000 of them.
    ASSERT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z && got.w == want.w)
        << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Rotations, LookRotationAndDeltaAngle) {
  expectNear(Quat::lookRotation({1, 0, 0}) * Vec3::forward(), {1, 0, 0});
  // Facing backwards could also be written as pitch 180 with roll 180; the test wants the plain
  // heading of 180.
  expectNear(Quat::lookRotation({0, 0, -1}).eulerAngles(), {0, 180, 0}, 1e-3f);
  // The difference goes the short way round: from 350 to 10 is +20 across zero, not -340, and
  // swapping the arguments flips the sign.
  EXPECT_FLOAT_EQ(mathf::deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(mathf::deltaAngle(10, 350), -20);
  EXPECT_NEAR(signedAngle({0, 0, 1}, {1, 0, 0}, Vec3::up()), 90, 1e-3f);
}

TEST(Transforms, WorldAndLocalConversionsThroughAHierarchy) {
  Engine e;
  auto& bike = e.world().createObject("bike");
  auto& wheel = e.world().createObject("wheel", &bike);
  bike.transform().setPosition({10, 0, 0});
  bike.transform().setEulerAngles({0, 90, 0});
  bike.transform().setLocalScale({2, 2, 2});
  wheel.transform().setLocalPosition({0, 0, 1});

  // The parent's scale, turn and position apply in that order: (0, 0, 1) is doubled to (0, 0, 2),
  // turned to (2, 0, 0), then moved by 10 to x = 12.
  expectNear(wheel.transform().position(), {12, 0, 0});
  expectNear(wheel.transform().forward(), {1, 0, 0});
  // A direction is only turned, so it keeps length 1, while a vector is scaled as well and comes
  // out with length 2.
  expectNear(bike.transform().transformDirection({0, 0, 1}), {1, 0, 0});
  expectNear(bike.transform().transformVector({0, 0, 1}), {2, 0, 0});
  expectNear(bike.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  expectNear(bike.transform().inverseTransformDirection({1, 0, 0}), {0, 0, 1});
  expectNear(wheel.transform().lossyScale(), {2, 2, 2});

  wheel.transform().setPosition({10, 4, 0});
  // A world write is turned back into local values: the offset from the bike is (0, 4, 0), and
  // dividing by its scale of 2 leaves (0, 2, 0).
  expectNear(wheel.transform().localPosition(), {0, 2, 0});

  // Reparenting keeps the world pose by default, or the local values when asked.
  wheel.transform().setParent(nullptr);
  expectNear(wheel.transform().position(), {10, 4, 0});
  wheel.transform().setParent(&bike.transform(), false);
  expectNear(wheel.transform().localPosition(), {10, 4, 0});
  // The same numbers now mean a place relative to the bike: (10, 4, 0) doubles to (20, 8, 0),
  // turns to (0, 8, -20) and ends at (10, 8, -20).
  expectNear(wheel.transform().position(), bike.transform().transformPoint({10, 4, 0}));
  EXPECT_EQ(bike.transform().find("wheel"), &wheel.transform());
  EXPECT_EQ(bike.transform().find("nope"), nullptr);
}

// Compares with == and no tolerance. By the rules of float comparison, 0 equals -0 and a NaN would
// not even match itself.
bool sameBits(Vec3 a, Vec3 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool sameBits(Quat a, Quat b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The world pose worked out from the local values up the chain, without anything remembered.
Vec3 freshPosition(const Transform& t) {
  // Takes one step, through the parent's transformPoint; freshRotation instead multiplies local
  // rotations all the way up. An object without a parent has its local values as its world pose.
  return t.parent() ? t.parent()->transformPoint(t.localPosition()) : t.localPosition();
}
Quat freshRotation(const Transform& t) {
  return t.parent() ? freshRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

// Remembered world poses are read first, then something on the way up changes: each read after
// it gives the pose worked out afresh, to the bit.
TEST(Transforms, RememberedWorldPosesFollowEveryChangeOnTheWayUp) {
  Engine e;
  World& w = e.world();
  auto& root = w.createObject("root");
  auto& mid = w.createObject("mid", &root);
  auto& leaf = w.createObject("leaf", &mid);
  auto& other = w.createObject("other");
  root.transform().setPositionAndRotation({1, 2, 3}, Quat::euler({10, 20, 30}));
  mid.transform().setLocalPosition({0.3f, 0, 1.7f});
  mid.transform().setLocalEulerAngles({5, 40, 0});
  leaf.transform().setLocalPosition({0, 0.5f, 0.25f});
  leaf.transform().setLocalEulerAngles({0, 0, 15});
  other.transform().setPositionAndRotation({-4, 0, 9}, Quat::euler({0, 200, 0}));

  // The changes build on one another, so their order matters. By the last one the chain is other,
  // mid, leaf, which makes a turn of `other` reach the leaf through two levels.
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"nothing", [] {}},
      {"the root moves",
       [&] {
         root.transform().setPosition({7, 1, -2});
       }},
      {"the middle turns",
       [&] {
         mid.transform().setLocalEulerAngles({0, 95, 3});
       }},
      {"the root grows",
       [&] {
         root.transform().setLocalScale({2, 0.5f, 1});
       }},
      {"the root is written untold",
       [&] {
         root.transform().setPositionAndRotationUntold({0, 3, 0}, Quat::euler({0, 45, 0}));
       }},
      {"the leaf moves under another parent, keeping its local pose",
       [&] { leaf.transform().setParent(&other.transform(), false); }},
      {"the middle leaves the root, keeping its world pose",
       [&] { mid.transform().setParent(nullptr, true); }},
      {"the old parent takes the leaf back", [&] { leaf.transform().setParent(&mid.transform()); }},
      {"the middle goes under the leaf's old new parent",
       [&] { mid.transform().setParent(&other.transform(), false); }},
      {"the top moves",
       [&] {
         other.transform().rotate({0, 30, 0}, true);
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    for (GameObject* o : {&root, &mid, &leaf, &other}) {  // remembered before the change
      o->transform().position();
      o->transform().rotation();
    }
    c.apply();
    // The leaf comes first, so its pose is checked before its parents have had their own turn at
    // being read after the change.
    for (GameObject* o : {&leaf, &mid, &root, &other}) {
      const Transform& t = o->transform();
      EXPECT_TRUE(sameBits(t.position(), freshPosition(t))) << o->name();
      EXPECT_TRUE(sameBits(t.rotation(), freshRotation(t))) << o->name();
    }
  }
}

// The writes counted on the way up may add up the same under a new parent; the new parent is
// still seen.
TEST(Transforms, ANewParentWhoseWritesAddUpTheSameIsStillSeen) {
  Engine e;
  World& w = e.world();
  auto& a = w.createObject("a");
  auto& b = w.createObject("b");
  auto& leaf = w.createObject("leaf", &a);
  a.transform().setPositionAndRotation({1, 0, 0}, Quat::euler({0, 30, 0}));
  // Writes the same position again just to raise a's version. The loop for b below does the same,
  // and needs unchanged writes to be counted in order to end.
  for (int i = 0; i < 5; ++i) a.transform().setLocalPosition({1, 0, 0});
  b.transform().setPositionAndRotation({0, 0, 8}, Quat::euler({0, -70, 0}));
  // Reparenting counts one write on the leaf: b has one fewer than a.
  while (b.transform().version() + 1 < a.transform().version())
    b.transform().setLocalPosition({0, 0, 8});
  // Makes sure the coincidence is really set up. If a is at 7 and the leaf at 3, the sum is 10;
  // under b it is 6 + 4, again 10. Without this the test could pass without trying the case.
  ASSERT_EQ(b.transform().version() + 1, a.transform().version());
  leaf.transform().setLocalPosition({0, 0, 2});
  const unsigned before = leaf.transform().version();
  leaf.transform().position();
  leaf.transform().rotation();
  leaf.transform().setParent(&b.transform(), false);
  ASSERT_EQ(leaf.transform().version(), before + 1);
  // The leaf kept its local pose, so its world pose has to be the one under b; a memory checked by
  // the sum alone would still give the one under a.
  EXPECT_TRUE(sameBits(leaf.transform().position(), freshPosition(leaf.transform())));
  EXPECT_TRUE(sameBits(leaf.transform().rotation(), freshRotation(leaf.transform())));
}

// A copy's poses are its own, worked out from the values it was given.
TEST(Transforms, ACopyDoesNotReadItsTemplatesRememberedPose) {
  Engine e;
  World& w = e.world();
  auto& holder = w.createObject("holder");
  holder.transform().setPositionAndRotation({3, 0, 4}, Quat::euler({0, 60, 0}));
  auto& tmpl = w.createObject("bike", &holder);
  tmpl.transform().setLocalPosition({0, 1, 0});
  auto& wheel = w.createObject("wheel", &tmpl);
  wheel.transform().setLocalPosition({0, 0, 1.2f});
  // Fills the template wheel's remembered pose before copying, so there is something the copy
  // could wrongly take along.
  wheel.transform().position();
  wheel.transform().rotation();
  GameObject& copy = w.instantiate(tmpl);
  const Transform& copiedWheel = copy.transform().child(0);
  EXPECT_TRUE(sameBits(copiedWheel.position(), freshPosition(copiedWheel)));
  EXPECT_TRUE(sameBits(copiedWheel.rotation(), freshRotation(copiedWheel)));
  // Copy and template only have to be near each other; the exact match is asked of the copy
  // against its own chain.
  expectNear(copiedWheel.position(), wheel.transform().position());
}

TEST(Transforms, ParentingPassesActivationDown) {
  Engine e;
  auto& panel = e.world().createObject("panel");
  panel.setActive(false);
  auto& text = e.world().createObject("text");
  EXPECT_TRUE(text.activeInHierarchy());
  text.transform().setParent(&panel.transform());
  EXPECT_FALSE(text.activeInHierarchy());
  // The text's own active flag was not changed by the inactive panel, so leaving the panel is
  // enough to make it active again.
  text.transform().setParent(nullptr);
  EXPECT_TRUE(text.activeInHierarchy());
  // No cycles.
  panel.transform().setParent(&text.transform());
  text.transform().setParent(&panel.transform());
  // The panel was put under the text just before, so this second call would close a loop. It is
  // ignored and the text stays at the top.
  EXPECT_EQ(text.transform().parent(), nullptr);
}

// Names what it hears; with `clear`, clears each move at once so that the next is told again.
struct WatchLog : TransformWatcher {
  std::vector<std::string> heard;
  bool clear = true;
  void transformMoved(Transform& t) override {
    heard.push_back("moved " + t.gameObject().name());
    // Clearing happens inside the callback, so a watched transform has to allow its moved mark to
    // be cleared while it is telling its watcher.
    if (clear) t.clearMoved();
  }
  void transformReparented(Transform& t) override {
    heard.push_back("reparented " + t.gameObject().name());
  }
};

using Heard = std::vector<std::string>;

TEST(Transforms, WatchersHearOfWritesOnTheWayUpOnly) {
  Engine e;
  auto& bike = e.world().createObject("bike");
  auto& body = e.world().createObject("body", &bike);
  auto& wheel = e.world().createObject("wheel", &body);
  auto& spoke = e.world().createObject("spoke", &wheel);
  auto& other = e.world().createObject("other");
  WatchLog log;
  wheel.transform().watch(log);
  EXPECT_EQ(log.heard, Heard{"moved wheel"});  // new to the watcher
  struct Case {
    const char* name;
    GameObject* written;
    Heard heard;
  };
  // Notices travel downwards only: a write to the wheel or its grandparent is heard, one to its
  // child or to an unrelated object is not.
  const Case cases[] = {
      {"the watched one", &wheel, {"moved wheel"}},
      {"its grandparent", &bike, {"moved wheel"}},
      {"a child of it", &spoke, {}},
      {"elsewhere", &other, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.heard.clear();
    c.written->transform().setLocalPosition({1, 2, 3});
    EXPECT_EQ(log.heard, c.heard);
  }
  // Told once until cleared.
  log.clear = false;
  log.heard.clear();
  bike.transform().setLocalPosition({0, 0, 0});
  wheel.transform().setLocalRotation(Quat::euler(0, 10, 0));
  // Two writes but one notice: the bike's write marks the wheel as moved, and the wheel's own
  // rotation then finds the mark still set.
  EXPECT_EQ(log.heard, Heard{"moved wheel"});
  EXPECT_TRUE(wheel.transform().moved());
  wheel.transform().clearMoved();
  body.transform().setLocalPosition({0, 1, 0});
  // The parentheses around Heard are needed because the preprocessor would otherwise take the
  // comma inside the braces as separating macro arguments.
  EXPECT_EQ(log.heard, (Heard{"moved wheel", "moved wheel"}));
}

TEST(Transforms, AWatchedTransformToldOnceTellsNothingBelowItUntilCleared) {
  Engine e;
  auto& bike = e.world().createObject("bike");
  auto& wheel = e.world().createObject("wheel", &bike);
  auto& hub = e.world().createObject("hub", &wheel);
  WatchLog log;
  log.clear = false;
  for (auto* o : {&bike, &hub}) o->transform().watch(log);
  // Starting to watch already marked both as moved, so the marks must be cleared before the writes
  // below can be heard.
  for (auto* o : {&bike, &hub}) o->transform().clearMoved();
  log.heard.clear();
  bike.transform().setLocalPosition({1, 0, 0});
  bike.transform().setLocalPosition({2, 0, 0});
  // The second write is silent because both marks still stand. The unwatched wheel in between does
  // not stop the notice from reaching the hub.
  EXPECT_EQ(log.heard, (Heard{"moved bike", "moved hub"}));
  // Cleared all together, both are told again; a transform watched later is told at once.
  for (auto* o : {&bike, &hub}) o->transform().clearMoved();
  auto& spoke = e.world().createObject("spoke", &hub);
  spoke.transform().watch(log);
  // The spoke stays silent this time: watching it marked it as moved and nothing has cleared that
  // since.
  bike.transform().setLocalPosition({3, 0, 0});
  EXPECT_EQ(log.heard,
            (Heard{"moved bike", "moved hub", "moved spoke", "moved bike", "moved hub"}));
}

TEST(Transforms, WatchesFollowATransformToItsNewParentAndEndWithTheLastUnwatch) {
  Engine e;
  auto& a = e.world().createObject("a");
  auto& b = e.world().createObject("b");
  auto& part = e.world().createObject("part", &a);
  WatchLog log;
  log.clear = false;
  part.transform().watch(log);
  part.transform().watch(log);  // counted: two entries on one transform
  // The second watch adds to the count but tells nothing, since the first one left the part marked
  // as moved.
  EXPECT_EQ(log.heard, Heard{"moved part"});
  part.transform().clearMoved();
  log.heard.clear();
  a.transform().setParent(&b.transform());
  // The part still has the same parent; it hears of the reparenting because that happened further
  // up its chain.
  EXPECT_EQ(log.heard, (Heard{"reparented part", "moved part"}));
  part.transform().setParent(nullptr);
  part.transform().clearMoved();
  log.heard.clear();
  for (auto* o : {&a, &b}) o->transform().setLocalPosition({1, 0, 0});
  EXPECT_TRUE(log.heard.empty());  // no longer below them
  part.transform().unwatch();
  EXPECT_TRUE(part.transform().watched());
  part.transform().setLocalPosition({2, 0, 0});
  EXPECT_EQ(log.heard, Heard{"moved part"});
  part.transform().unwatch();
  EXPECT_FALSE(part.transform().watched());
  // The write above left the part marked as moved, and the last unwatch takes that mark away along
  // with the watch.
  EXPECT_FALSE(part.transform().moved());
  log.heard.clear();
  part.transform().setParent(&a.transform());
  part.transform().setLocalPosition({3, 0, 0});
  a.transform().setLocalPosition({3, 0, 0});
  EXPECT_TRUE(log.heard.empty());
}

}  // namespace
