/*
 * Drives a fuel gauge through burning, its colour bands, running empty and refilling, and checks
 * the effect on the race. The tests set the gauge and the bike's speed by hand, run frames, then
 * read the gauge, the fill colour, the panels and the time scale. The gauge's value is what the
 * fuel component, the race controller's refill and the fuel cans have in common. Running empty
 * sets the time scale to 0, and it stays there until something sets it back.
 */
#include <gtest/gtest.h>

#include "pickup_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "race/fuelpick.h"

namespace {

using platform::Color;
using platform::GameObject;

constexpr Color kGreen{0, 128 / 255.0f, 0, 1};
constexpr Color kYellow{1, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
// Blue is none of the band colours, so a fill that is still blue was not painted in that frame.
constexpr Color kUntouched{0, 0, 1, 1};

// The fuel gauge with its fill image, and the fuel component on it. The gauge's range reaches
// past a full tank so that the top of the green band can be seen.
class FuelTank : public PickupScene {
 protected:
  // The object is off while it is put together and goes on once Fuelslider and the fill are
  // linked, so the fuel component does not start half built. The maximum is set before the value
  // so that 30 is within range.
  void SetUp() override {
    PickupScene::SetUp();
    platform::World& w = engine.world();
    GameObject& slider = w.createObject("Fuel");
    slider.setActive(false);
    gauge = &slider.addComponent<platform::Slider>();
    GameObject& fillObject = w.createObject("Fill", &slider);
    fill = &fillObject.addComponent<platform::Image>();
    gauge->fillRect = &fillObject.addComponent<platform::RectTransform>();
    fuel = &slider.addComponent<FuelManager>();
    fuel->Fuelslider = gauge;
    slider.setActive(true);
    gauge->setMaxValue(40);
    gauge->setValue(30);
  }
  // A test may end with an empty tank and a frozen clock, so the time scale is put back before the
  // base cleans up.
  void TearDown() override {
    engine.time().setTimeScale(1);
    PickupScene::TearDown();
  }

  platform::Slider* gauge = nullptr;
  platform::Image* fill = nullptr;
  FuelManager* fuel = nullptr;
};

TEST_F(FuelTank, CreationSetsTheBandColoursAndTheInstance) {
  EXPECT_EQ(FuelManager::instance.get(), fuel);
  EXPECT_EQ(fuel->Greeancolor, kGreen);
  EXPECT_EQ(fuel->Yellowcolor, kYellow);
  EXPECT_EQ(fuel->Redcolor, kRed);
}

// Speed 10 itself burns nothing and 10.1 burns the full 0.75 a second, the same as 150: speed
// switches burning on but does not scale it. Sixty frames are one real second, so a time scale of
// 0.5 burns 0.375.
TEST_F(FuelTank, BurnsOnlyAboveSpeedTenByGameTime) {
  struct Case {
    float speed, timeScale, burntPerRealSecond;
  } cases[] = {
      {0, 1, 0}, {10, 1, 0}, {10.1f, 1, 0.75f}, {150, 1, 0.75f}, {50, 0.5f, 0.375f}, {50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", time scale " << c.timeScale);
    gauge->setValue(20);
    bike->speed = c.speed;
    engine.time().setTimeScale(c.timeScale);
    frames(60);
    EXPECT_NEAR(gauge->value(), 20 - c.burntPerRealSecond, 1e-3f);
  }
}

// 30 units at 0.75 a second last 40 s. After 39.9 s about 0.075 is left; 0.2 s more passes the
// end.
TEST_F(FuelTank, AFullTankLastsFortySecondsAboveSpeedTen) {
  gauge->setMaxValue(30);
  gauge->setValue(30);
  bike->speed = 80;
  advance(39.9f);
  EXPECT_GT(gauge->value(), 0);
  EXPECT_EQ(engine.time().timeScale(), 1);
  advance(0.2f);
  EXPECT_EQ(gauge->value(), 0);  // the gauge stops at its minimum
  EXPECT_EQ(engine.time().timeScale(), 0);
}

// Just above 15 up to 30 is green, just above 7 up to 15 yellow, and 7 down to 0.5 red with the
// alert on. From 31 the fill and the alert are left as they were, so the alert is tried both on
// and off there.
TEST_F(FuelTank, TheGaugeShowsThreeBandsTestedInOrder) {
  struct Case {
    float value;
    bool alertBefore;
    Color colour;
    bool alertAfter;
  } cases[] = {
      {30, true, kGreen, false},    {16, true, kGreen, false},      {15.5f, true, kGreen, false},
      {15, true, kYellow, false},   {8, true, kYellow, false},      {7.5f, true, kYellow, false},
      {7, false, kRed, true},       {0.5f, true, kRed, true},       {1, false, kRed, true},
      {31, true, kUntouched, true}, {31, false, kUntouched, false}, {35, false, kUntouched, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    gauge->setValue(c.value);
    fill->color = kUntouched;
    gm->lowfuelalert->setActive(c.alertBefore);
    frames();
    EXPECT_EQ(fill->color, c.colour);
    EXPECT_EQ(shown(gm->lowfuelalert), c.alertAfter);
    EXPECT_FALSE(shown(gm->Refuelpanel));
    EXPECT_EQ(engine.time().timeScale(), 1);
  }
}

TEST_F(FuelTank, AnEmptyTankFreezesTheRaceEveryFrameUntilItHoldsFuel) {
  gm->lowfuelalert->setActive(true);
  fill->color = kRed;
  gauge->setValue(0);
  frames();
  EXPECT_TRUE(shown(gm->Refuelpanel));
  EXPECT_EQ(engine.time().timeScale(), 0);
  EXPECT_FALSE(engineSound->activeSelf());
  EXPECT_EQ(fill->color, kRed);  // the empty tank leaves the last band's look
  EXPECT_TRUE(shown(gm->lowfuelalert));

  // Anything that lets the race go on while the tank is empty is undone on the next frame.
  for (int i = 0; i < 3; ++i) {
    gm->Refuelpanel->setActive(false);
    engineSound->setActive(true);
    engine.time().setTimeScale(1);
    frames();
    EXPECT_TRUE(shown(gm->Refuelpanel));
    EXPECT_EQ(engine.time().timeScale(), 0);
    EXPECT_FALSE(engineSound->activeSelf());
  }

  // Refuel comes first: with the tank still empty, the next frame would open the panel and freeze
  // the race again.
  fuel->Refuel();
  gm->Refuelpanel->setActive(false);
  engine.time().setTimeScale(1);
  frames();
  EXPECT_FALSE(shown(gm->Refuelpanel));
  EXPECT_EQ(engine.time().timeScale(), 1);
  EXPECT_EQ(fill->color, kGreen);
}

// The refuel panel's way out through a watched video, with the race controller.
TEST_F(FuelTank, AfterAWatchedVideoTheRaceWaitsForThePlayersButton) {
  gauge->setValue(0);
  frames();
  ASSERT_EQ(engine.time().timeScale(), 0);
  // GiveFuel fills the tank and swaps the refuel panel for the filled one but leaves the clock at
  // 0. The 30 frames show that a full tank alone does not restart the race; playafterrefuel does.
  gm->GiveFuel();
  EXPECT_FLOAT_EQ(gauge->value(), 30);
  EXPECT_FALSE(shown(gm->Refuelpanel));
  EXPECT_TRUE(shown(gm->Filledpanel));
  frames(30);
  EXPECT_EQ(engine.time().timeScale(), 0);
  EXPECT_FALSE(shown(gm->Refuelpanel));
  gm->playafterrefuel();
  EXPECT_EQ(engine.time().timeScale(), 1);
  EXPECT_FALSE(shown(gm->Filledpanel));
  EXPECT_TRUE(engineSound->activeSelf());
}

using FuelCans = FuelTank;

// 35 comes down to 30, so a can sets the level and does not add to it. The handle, unlike the
// reference, can still be asked about the can once it is destroyed.
TEST_F(FuelCans, ACanFillsTheTankToThirtyWhateverItHeld) {
  for (float before : {0.0f, 12.0f, 29.9f, 35.0f}) {
    SCOPED_TRACE(before);
    gauge->setValue(before);
    const int sounds = gm->fuelpicksound->playCount();
    fuelpick& can = pickup<fuelpick>("Can");
    platform::Handle<GameObject> canObject = can.gameObject().handle();
    frames();
    enter(can);
    enter(can);  // a second collider of the bike in the same step
    EXPECT_FLOAT_EQ(gauge->value(), 30);
    EXPECT_EQ(gm->fuelpicksound->playCount(), sounds + 1);
    EXPECT_TRUE(canObject);  // gone at the end of the frame
    frames();
    EXPECT_FALSE(canObject);
    // The case that starts at 0 freezes the clock, which would carry over into the next case.
    engine.time().setTimeScale(1);
  }
}

// No enter() here: the bike is moved and the engine has to find the contact itself.
TEST_F(FuelCans, ACanIsTakenByRidingThroughIt) {
  gauge->setValue(3);
  fuelpick& can = pickup<fuelpick>("Can");
  platform::Handle<GameObject> canObject = can.gameObject().handle();
  frames();
  bikeObject->transform().setPosition({0, 0, 0});
  frames();
  EXPECT_FALSE(canObject);
  EXPECT_FLOAT_EQ(gauge->value(), 30);
}

TEST_F(FuelCans, ACanWithoutAFuelGaugeInTheSceneIsStillTaken) {
  // The instance clears once the gauge's object is gone, which takes a frame, so the can is made
  // after that.
  engine.world().destroy(fuel->gameObject());
  frames();
  ASSERT_FALSE(FuelManager::instance);
  fuelpick& can = pickup<fuelpick>("Can");
  platform::Handle<GameObject> canObject = can.gameObject().handle();
  frames();
  enter(can);
  frames();
  EXPECT_FALSE(canObject);
  EXPECT_EQ(gm->fuelpicksound->playCount(), 1);
}

}  // namespace
