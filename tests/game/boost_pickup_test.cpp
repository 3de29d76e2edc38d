#include <gtest/gtest.h>

#include "pickup_fixture.h"
#include "race/Boostdeactivator.h"

namespace {

using platform::GameObject;
using platform::Handle;

class BoostPickups : public PickupScene {
 protected:
  // A pickup with a next pickup to show, started (first frame run).
  BoostPicker& boost(const std::string& name, platform::Vec3 at = {}) {
    BoostPicker& b = pickup<BoostPicker>(name, at);
    b.nextBoost = hidden("Next" + name);
    return b;
  }
  GameObject& model(BoostPicker& b) { return b.transform().child(0).gameObject(); }
  bool boostRunning() const {
    return BoostPicker::isboost && bike->shift && shown(gm->Boostobj) && shown(gm->uiboosteffect);
  }
  // Everything a finished boost leaves behind, whichever way it ended.
  void expectBoostOver() {
    EXPECT_FALSE(BoostPicker::isboost);
    EXPECT_FALSE(bike->shift);
    EXPECT_FALSE(shown(gm->Boostobj));
    EXPECT_FALSE(shown(gm->uiboosteffect));
    EXPECT_FLOAT_EQ(boostGauge->value(), 6);
  }
};

TEST_F(BoostPickups, FirstFrameFindsTheRaceCameraAndBecomesTheInstance) {
  BoostPicker& a = boost("A");
  BoostPicker& b = boost("B");
  BoostPicker::isboost = true;
  frames();
  EXPECT_EQ(a.bikeCamera.get(), camera);
  EXPECT_EQ(b.bikeCamera.get(), camera);
  EXPECT_EQ(BoostPicker::instance.get(), &b);  // the last one to start
  EXPECT_FALSE(BoostPicker::isboost);
}

// Through the physics layer: the bike's collider rides into the pickup's trigger volume.
TEST_F(BoostPickups, RidingThroughAPickupGivesSixSecondsOfBoostThenRemovesIt) {
  BoostPicker& a = boost("A");
  Handle<GameObject> pickupObject = a.gameObject().handle();
  Handle<GameObject> next = a.nextBoost;
  frames();
  bikeObject->transform().setPosition({0, 0, 0});
  frames();
  const float taken = now();
  ASSERT_TRUE(BoostPicker::isboost);
  EXPECT_TRUE(boostRunning());
  EXPECT_FALSE(a.gameObject().getComponent<platform::Collider>()->enabled());
  EXPECT_FALSE(model(a).activeSelf());
  EXPECT_EQ(gm->Boostpicksound->playCount(), 1);
  // The race controller's effect sits on the player's bike.
  const platform::Transform* effect = nullptr;
  for (size_t i = 0; i < bikeObject->transform().childCount(); ++i)
    if (bikeObject->transform().child(i).gameObject().name().starts_with("BoosterEFX"))
      effect = &bikeObject->transform().child(i);
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->gameObject().activeSelf());
  EXPECT_EQ(effect->localPosition(), (platform::Vec3{0, 1.106f, 1.522f}));

  // Leaving and entering again takes nothing more.
  bikeObject->transform().setPosition({0, 0, -50});
  frames(2);
  bikeObject->transform().setPosition({0, 0, 0});
  frames(2);
  EXPECT_EQ(gm->Boostpicksound->playCount(), 1);

  advance(taken + 5.9f - now());
  EXPECT_TRUE(boostRunning());
  // Taken in a physics step: the gauge fell in that frame already.
  EXPECT_NEAR(boostGauge->value(), 0.1f, 0.02f);
  EXPECT_FALSE(shown(next));
  advance(0.2f);
  expectBoostOver();
  EXPECT_TRUE(shown(next));

  // The used pickup keeps running until it goes, 3 s after its boost ended.
  advance(2.8f);
  EXPECT_TRUE(pickupObject);
  advance(0.2f);
  EXPECT_FALSE(pickupObject);
  EXPECT_TRUE(shown(next));
}

TEST_F(BoostPickups, OnlyThePlayersColliderTakesAPickup) {
  BoostPicker& a = boost("A");
  frames();
  for (const char* tag : {"Aicollider", "Player", "Untagged"}) {
    SCOPED_TRACE(tag);
    enter(a, otherCollider(tag));
    frames();
    EXPECT_FALSE(BoostPicker::isboost);
    EXPECT_TRUE(a.gameObject().getComponent<platform::Collider>()->enabled());
    EXPECT_TRUE(model(a).activeSelf());
    EXPECT_FALSE(a.isInvoking("deactivateit"));
    EXPECT_EQ(gm->Boostpicksound->playCount(), 0);
  }
}

TEST_F(BoostPickups, TheGaugeCountsSecondsOfGameTimeAndShiftIsHeldEveryFrame) {
  struct Case {
    float timeScale;
    float gaugeAfterOneRealSecond;
  } cases[] = {{1, 5}, {0.5f, 5.5f}, {0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeScale);
    engine.time().setTimeScale(1);
    // Untaken pickups run the same boost step: the gauge still falls once per frame.
    boost("Ahead1");
    BoostPicker& a = boost("A");
    boost("Ahead2");
    frames();
    enter(a);
    engine.time().setTimeScale(c.timeScale);
    for (int i = 0; i < 60; ++i) {
      bike->shift = false;
      frames();
      ASSERT_TRUE(bike->shift);
    }
    EXPECT_NEAR(boostGauge->value(), c.gaugeAfterOneRealSecond, 1e-3f);
    if (c.timeScale == 0) {
      advance(10);  // frozen: the boost does not run out either
      EXPECT_TRUE(boostRunning());
    }
    engine.time().setTimeScale(1);
    advance(6.1f);
    expectBoostOver();
    // Without a boost every pickup lets go of shift.
    bike->shift = true;
    frames();
    EXPECT_FALSE(bike->shift);
    advance(3);
  }
}

TEST_F(BoostPickups, ASecondPickupDuringABoostRestartsNothing) {
  BoostPicker& a = boost("A");
  BoostPicker& b = boost("B");
  Handle<GameObject> aObject = a.gameObject().handle(), bObject = b.gameObject().handle();
  Handle<GameObject> nextA = a.nextBoost, nextB = b.nextBoost;
  frames();
  enter(a);
  const float t0 = now();
  advance(2);
  enter(b);
  EXPECT_EQ(gm->Boostpicksound->playCount(), 2);

  advance(t0 + 5.9f - now());
  EXPECT_TRUE(boostRunning());
  EXPECT_NEAR(boostGauge->value(), 0.1f, 1e-3f);  // not refilled by the second pickup
  // The first pickup's end stops the boost for both.
  advance(0.2f);
  expectBoostOver();
  EXPECT_TRUE(shown(nextA));
  EXPECT_FALSE(shown(nextB));
  advance(1.8f);  // t0 + 7.9
  expectBoostOver();
  EXPECT_FALSE(shown(nextB));
  // The second one's own end comes 6 s after it was taken and refills again.
  boostGauge->setValue(2);
  advance(0.2f);
  expectBoostOver();
  EXPECT_TRUE(shown(nextB));

  advance(t0 + 8.9f - now());
  EXPECT_TRUE(aObject);
  advance(0.2f);
  EXPECT_FALSE(aObject);
  EXPECT_TRUE(bObject);
  advance(t0 + 11.1f - now());
  EXPECT_FALSE(bObject);
}

TEST_F(BoostPickups, ACrashEndsTheBoostAtOnce) {
  BoostPicker& a = boost("A");
  Handle<GameObject> aObject = a.gameObject().handle();
  frames();
  bike->crash = true;  // a crash without a boost changes nothing
  frames();
  EXPECT_FALSE(a.isInvoking("hideit"));
  bike->crash = false;

  enter(a);
  advance(1);
  bike->crash = true;
  frames();
  expectBoostOver();
  EXPECT_TRUE(shown(a.nextBoost));
  advance(2.9f);
  EXPECT_TRUE(aObject);
  advance(0.2f);
  EXPECT_FALSE(aObject);
}

TEST_F(BoostPickups, TheFirstPickupToRunAfterACrashEndsTheBoostAndIsRemoved) {
  // Frame steps run in creation order: the untaken pickup ahead sees the crash first.
  BoostPicker& ahead = boost("Ahead");
  BoostPicker& taken = boost("Taken");
  Handle<GameObject> aheadObject = ahead.gameObject().handle();
  Handle<GameObject> takenObject = taken.gameObject().handle();
  frames();
  enter(taken);
  const float t0 = now();
  advance(1);
  bike->crash = true;
  frames();
  expectBoostOver();
  EXPECT_TRUE(shown(ahead.nextBoost));
  EXPECT_FALSE(shown(taken.nextBoost));
  advance(t0 + 4.1f - now());
  EXPECT_FALSE(aheadObject);
  // The taken one still ends its own boost on time.
  advance(t0 + 6.1f - now());
  EXPECT_TRUE(shown(taken.nextBoost));
  advance(3);
  EXPECT_FALSE(takenObject);
}

TEST_F(BoostPickups, ABoostWithoutANextPickupShowsNothing) {
  BoostPicker& a = boost("A");
  a.nextBoost = nullptr;
  frames();
  enter(a);
  advance(6.1f);
  expectBoostOver();
}

class BoostCancel : public BoostPickups {
 protected:
  Boostdeactivator& cancelObject() {
    GameObject& o = hidden("BoostCancel");
    return o.addComponent<Boostdeactivator>();
  }
};

TEST_F(BoostCancel, WhileShownNoBoostRunsAndItHidesAfterFourSeconds) {
  BoostPicker& a = boost("A");
  BoostPicker& b = boost("B");
  Boostdeactivator& cancel = cancelObject();
  frames();
  enter(a);
  advance(1);
  ASSERT_TRUE(boostRunning());
  const float gauge = boostGauge->value();

  cancel.gameObject().setActive(true);
  frames();
  EXPECT_FALSE(BoostPicker::isboost);
  EXPECT_FALSE(bike->shift);
  EXPECT_FALSE(shown(gm->Boostobj));
  EXPECT_FALSE(shown(gm->uiboosteffect));
  EXPECT_LT(boostGauge->value(), gauge);  // not refilled: that is the pickup's own end

  // A pickup taken while it is shown is cancelled on the next frame.
  enter(b);
  frames();
  EXPECT_FALSE(BoostPicker::isboost);
  EXPECT_FALSE(bike->shift);

  advance(3.8f);
  EXPECT_TRUE(cancel.gameObject().activeSelf());
  advance(0.2f);
  EXPECT_FALSE(cancel.gameObject().activeSelf());

  // Shown again, it counts its 4 s afresh.
  cancel.gameObject().setActive(true);
  advance(3.9f);
  EXPECT_TRUE(cancel.gameObject().activeSelf());
  advance(0.2f);
  EXPECT_FALSE(cancel.gameObject().activeSelf());
}

TEST_F(BoostCancel, WorksBeforeAnyBoostPickupHasStarted) {
  Boostdeactivator& cancel = cancelObject();
  BoostPicker::isboost = true;
  cancel.gameObject().setActive(true);
  frames();
  EXPECT_FALSE(BoostPicker::isboost);
  EXPECT_FALSE(shown(gm->Boostobj));
}

}  // namespace
