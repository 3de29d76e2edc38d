// The end of a race: victory rules per level, what a victory or a failure stores, the end
// panels' timelines, the in-race menu's buttons and the skip-level offer.

#include <gtest/gtest.h>

#include "race_fixture.h"

#include "bike/BikeControl.h"
#include "menu/UIHandlerV2.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/analytics.h"
#include "platform/services/links.h"
#include "platform/store/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/SettingsKeys.h"
#include "standings/PositionManager.h"

using namespace platform;

namespace {

class RaceEnd : public RaceScene {};

struct RuleCase {
  int level, place, checkpoints;
  bool victory;
};

class VictoryRule : public RaceEnd, public ::testing::WithParamInterface<RuleCase> {};

// Each row runs one whole race end: load the level, end it at a given place and checkpoint count,
// then run one frame before looking at the panels. The event list is compared as a whole, so
// exactly one event, ending in the level number, may have been recorded.
TEST_P(VictoryRule, PicksThePanelByLevelPlaceAndCheckpoints) {
  const RuleCase c = GetParam();
  load(c.level);
  finish(c.place, c.checkpoints);
  engine.frame();
  EXPECT_EQ(shown("/Panels/LevelComplete"), c.victory);
  EXPECT_EQ(shown("/Panels/levelfailpanel"), !c.victory);
  EXPECT_EQ(GameManager::lvlcomplete, c.victory);
  EXPECT_FALSE(shown("/Canvas/gameplay"));
  EXPECT_EQ(store().getInt(keys::levelcompleted), c.victory ? 1 : 0);
  EXPECT_EQ(store().getInt(keys::failed), c.victory ? 0 : 1);
  const std::string event = c.victory ? "completed_level_" : "failed_level_";
  EXPECT_EQ(Analytics::of(engine).events(),
            std::vector<std::string>{event + std::to_string(c.level)});
}

// Third place wins level 1 and fourth loses it, while level 7 is won by first place alone. Levels
// 2 and 8 need checkpoints as well as a place: in level 2, first place with 2 picked fails, third
// with 3 wins, and fourth fails even with 5. Level 8 fails with 4 picked and is won with 5.
INSTANTIATE_TEST_SUITE_P(
    Levels, VictoryRule,
    ::testing::Values(RuleCase{1, 3, 0, true}, RuleCase{1, 4, 0, false}, RuleCase{7, 1, 0, true},
                      RuleCase{7, 2, 0, false}, RuleCase{2, 1, 2, false}, RuleCase{2, 3, 3, true},
                      RuleCase{2, 4, 5, false}, RuleCase{8, 1, 4, false}, RuleCase{8, 3, 5, true},
                      RuleCase{4, 3, 0, true}, RuleCase{9, 4, 0, false}, RuleCase{10, 2, 0, true},
                      RuleCase{5, 1, 0, true}, RuleCase{6, 5, 0, false}, RuleCase{3, 3, 0, true}));

TEST_F(RaceEnd, AnUnknownLevelLeavesTheRaceWithoutAnEndPanel) {
  load(1);
  // Changed only after load(), which asserts that the scene took over the requested level. The end
  // of the race then meets a number that has no victory rule and opens neither panel.
  GameManager::lvlnumber = 11;
  finish(1);
  engine.frame();
  EXPECT_FALSE(shown("/Panels/LevelComplete"));
  EXPECT_FALSE(shown("/Panels/levelfailpanel"));
}

struct LevelsCase {
  int level, stored, expected;
};

// The stored level only moves up: winning level 5 leaves a stored 7 alone and lifts a stored 4 to
// 5. Winning level 10 writes nothing, so a stored 9 stays 9.
TEST_F(RaceEnd, VictoryRaisesTheHighestLevelButNeverStoresTheLast) {
  const LevelsCase cases[] = {{5, 7, 7}, {5, 5, 5}, {5, 4, 5}, {1, 0, 1}, {10, 9, 9}, {10, 0, 0}};
  for (const LevelsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " stored " << c.stored);
    store().eraseAll();
    // A row with 0 leaves the key unwritten, which lets the hasKey check below tell a missing key
    // from a stored zero.
    if (c.stored) store().setInt(keys::levels, c.stored);
    load(c.level);
    finish(1, 5);
    EXPECT_EQ(store().getInt(keys::levels), c.expected);
    // The key must exist after every row but {10, 0, 0}, where nothing was stored before and the
    // last level adds nothing.
    EXPECT_EQ(store().hasKey(keys::levels), c.level != 10 || c.stored != 0);
  }
}

struct UnlockCase {
  int level, bikes;
  int unlockNextBike, lvlsixbikes;
};

TEST_F(RaceEnd, VictoryGrantsBikesInLevelsThreeSixAndNine) {
  // Only level 6 looks at the Bikes value in these rows: with 1 it sets lvlsixbikes instead of
  // UnlockNextBike, while with 0 or 2 it sets UnlockNextBike as levels 3 and 9 do. Level 4 grants
  // nothing.
  const UnlockCase cases[] = {{3, 0, 1, 0}, {9, 0, 1, 0}, {6, 0, 1, 0},
                              {6, 1, 0, 1}, {6, 2, 1, 0}, {4, 0, 0, 0}};
  for (const UnlockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " Bikes " << c.bikes);
    store().eraseAll();
    store().setInt(keys::Bikes, c.bikes);
    load(c.level);
    finish(1);
    EXPECT_EQ(store().getInt(keys::UnlockNextBike), c.unlockNextBike);
    EXPECT_EQ(store().getInt(keys::lvlsixbikes), c.lvlsixbikes);
  }
}

TEST_F(RaceEnd, EveryFailureCountsOnceWhateverEndedTheRace) {
  store().setInt(keys::failed, 5);
  load(9);
  engine.time().setTimeScale(0);  // frozen behind the refuel panel
  // Closing the refuel panel ends the race by itself, without finish(). It counts one failure, 5
  // to 6, and must also set the stopped clock running again.
  gm->closefuelpanel();
  EXPECT_EQ(store().getInt(keys::failed), 6);
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_TRUE(shown("/Panels/levelfailpanel"));
  EXPECT_FALSE(shown("/Panels/Refuel"));
}

// The checks bracket each change. The buttons are still hidden after 3.9 s and have replaced the
// banner by 4.05 s, with the clock running; within the next second the clock stops and the buttons
// stay.
TEST_F(RaceEnd, VictoryTimeline) {
  load(3);
  finish(2);
  engine.frame();
  EXPECT_TRUE(shown("/Panels/LevelComplete/Banner"));
  EXPECT_FALSE(shown("/Panels/LevelComplete/Buttons"));
  EXPECT_FALSE(shown("/Canvas"));  // the race's HUD canvas goes; the panels stay
  EXPECT_EQ(text("/Panels/LevelComplete/Level"), "LEVEL 3");
  EXPECT_EQ(engine.world().findPath("/Panels/LevelComplete/Place")->getComponent<Image>()->sprite,
            "place2");
  advance(3.9f);
  EXPECT_FALSE(shown("/Panels/LevelComplete/Buttons"));
  advance(0.15f);
  EXPECT_TRUE(shown("/Panels/LevelComplete/Buttons"));
  EXPECT_FALSE(shown("/Panels/LevelComplete/Banner"));
  EXPECT_EQ(timeScale(), 1.0f);
  // Once the clock stops, game time no longer reaches the requested end, so advance() finishes by
  // its frame limit, here 62 frames.
  advance(1.0f);
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(shown("/Panels/LevelComplete/Buttons"));
}

// On a failure the buttons come within about half a second, much sooner than on a victory. The
// clock still runs after 3.85 s (0.55 + 3.3) and has stopped by 4.05 s.
TEST_F(RaceEnd, FailureTimeline) {
  load(1);
  finish(4);
  engine.frame();
  EXPECT_FALSE(shown("/Panels/levelfailpanel/Buttons"));
  advance(0.55f);
  EXPECT_TRUE(shown("/Panels/levelfailpanel/Buttons"));
  EXPECT_TRUE(shown("/Panels/levelfailpanel/Buttons/Skip"));
  advance(3.3f);
  EXPECT_EQ(timeScale(), 1.0f);
  advance(0.2f);
  EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(RaceEnd, AnEndPanelHoldsThePlayersBikeOnTheBrakes) {
  load(1);
  auto* body = gm->PlayerBike->getComponent<Rigidbody>();
  auto* bike = gm->PlayerBike->getComponent<BikeControl>();
  finish(1);
  // The speed is set after the race has ended, so that the brakes have a moving bike to slow down.
  body->setVelocity({0, 0, 20});
  engine.frame();
  EXPECT_TRUE(bike->brake);
  // Taken once the brake is already on, so the next frame is one that runs braked from its start.
  const float before = body->velocity().z;
  engine.frame();
  EXPECT_LT(body->velocity().z, before);
  // The hold lasts only as long as the panel is active: hiding it releases the brake at once, with
  // no frame in between.
  engine.world().findPath("/Panels/LevelComplete")->setActive(false);
  EXPECT_FALSE(bike->brake);
}

TEST_F(RaceEnd, TheSkipButtonIsNeverShownInTheLastLevel) {
  load(10);
  finish(5);
  advance(0.6f);
  // The button group has to be visible first, because a hidden parent would make the Skip check
  // pass for the wrong reason.
  EXPECT_TRUE(shown("/Panels/levelfailpanel/Buttons"));
  EXPECT_FALSE(shown("/Panels/levelfailpanel/Buttons/Skip"));
}

struct SkipCase {
  int level, stored, expected;
};

TEST_F(RaceEnd, SkippingStoresTheLevelAndReturnsToTheMenu) {
  // Skipping keeps the higher of the two levels, so 4 over 2 stores 4 and 4 under 6 keeps 6.
  // Skipping level 10 leaves the stored 9.
  const SkipCase cases[] = {{4, 2, 4}, {4, 6, 6}, {10, 9, 9}};
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    store().eraseAll();
    store().setInt(keys::levels, c.stored);
    load(c.level);
    gm->SkipcurrentLevel();
    EXPECT_EQ(store().getInt(keys::levels), c.expected);
    EXPECT_EQ(store().getInt(keys::levelskiped), 1);
    // The scene change is looked at only after a frame has run, since loading is requested by the
    // call and seen afterwards.
    engine.frame();
    EXPECT_EQ(engine.scenes().currentIndex(), 1);
  }
}

TEST_F(RaceEnd, PauseAndResume) {
  store().setInt(keys::control, 1);
  load(1);
  auto* bike = gm->PlayerBike->getComponent<BikeControl>();
  // Throttle is held down before the pause to show that pausing lets go of it.
  bike->accelFwd = 1;
  gm->inlevelscenebtn("pause");
  EXPECT_TRUE(shown("/Panels/Pause"));
  EXPECT_FALSE(shown("/Canvas/gameplay"));
  EXPECT_EQ(bike->accelFwd, 0.0f);
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_EQ(gm->controltext->text, "TILT");
  gm->inlevelscenebtn("resume");
  EXPECT_FALSE(shown("/Panels/Pause"));
  EXPECT_TRUE(shown("/Canvas/gameplay"));
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(Analytics::of(engine).events(),
            (std::vector<std::string>{"pausebtn_clicked1", "resumebtn_clicked1"}));
}

TEST_F(RaceEnd, PauseAfterAVictoryOnlyReappliesTheSound) {
  store().setInt(keys::Sound, 2);
  load(1);
  finish(1);
  // Sound is switched on by hand after set-up silenced it for the stored 2. Only the pause button
  // can then have silenced it again.
  AudioListener::setPaused(false);
  gm->inlevelscenebtn("pause");
  EXPECT_FALSE(shown("/Panels/Pause"));
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_TRUE(AudioListener::paused);
}

// Issound is true while the game is silent. The first press silences it and stores 2, the second
// brings the sound back and stores 3.
TEST_F(RaceEnd, TheSoundButtonFlipsAndStoresTheSetting) {
  load(1);
  gm->inlevelscenebtn("sound");
  EXPECT_TRUE(GameManager::Issound);
  EXPECT_TRUE(AudioListener::paused);
  EXPECT_EQ(store().getInt(keys::Sound), 2);
  gm->inlevelscenebtn("sound");
  EXPECT_FALSE(GameManager::Issound);
  EXPECT_FALSE(AudioListener::paused);
  EXPECT_EQ(store().getInt(keys::Sound), 3);
}

TEST_F(RaceEnd, UnknownButtonTextsDoNothing) {
  load(1);
  // Button texts are matched exactly, including case: "Pause" and "RESUME" do nothing although
  // "pause" and "resume" work.
  for (const char* b : {"Csetting", "later", "Pause", "RESUME", ""}) gm->inlevelscenebtn(b);
  engine.frame();
  EXPECT_FALSE(shown("/Panels/Pause"));
  EXPECT_TRUE(shown("/Canvas/gameplay"));
  EXPECT_EQ(engine.scenes().currentIndex(), 2);
  EXPECT_EQ(timeScale(), 1.0f);
}

struct NextCase {
  int level;
  int scene;  // the scene loaded: 1 the menu, 2 the race again
  int menuLevel;
};

TEST_F(RaceEnd, NextGoesToTheFollowingLevelOrTheMenu) {
  for (NextCase c : {NextCase{1, 2, 2}, NextCase{2, 2, 3}, NextCase{3, 1, 3}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    // Set to 1 beforehand to show who clears it: going on to another race resets it to 0, going to
    // the menu leaves it at 1.
    store().setInt(keys::levelcompleted, 1);
    load(c.level);
    engine.time().setTimeScale(0);
    gm->inlevelscenebtn("next");
    // Events pile up over the rounds of this loop, so only the newest is compared. It carries the
    // level after the step: level 1 gives 2, while level 3 stays 3.
    EXPECT_EQ(Analytics::of(engine).events().back(),
              "nextbtn_clicked" + std::to_string(c.menuLevel));
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(UIHandlerV2::lvlnumber, c.menuLevel);
    EXPECT_EQ(store().getInt(keys::levelcompleted), c.scene == 2 ? 0 : 1);
    engine.frame();
    EXPECT_EQ(engine.scenes().currentIndex(), c.scene);
    if (c.scene == 2) {
      EXPECT_EQ(GameManager::lvlnumber, c.menuLevel);
    }
  }
}

TEST_F(RaceEnd, HomeAndRestartLeaveTheRace) {
  load(1);
  // The handle reads as null once its manager is destroyed, which shows that restart built a new
  // scene instead of reusing the old one.
  Handle<GameManager> first = gm;
  engine.time().setTimeScale(0);
  gm->inlevelscenebtn("restart");
  EXPECT_EQ(timeScale(), 1.0f);
  engine.frame();
  EXPECT_EQ(engine.scenes().currentIndex(), 2);
  EXPECT_EQ(first.get(), nullptr);
  ASSERT_NE(GameManager::instance.get(), nullptr);
  // The fixture's raw pointer still refers to the destroyed manager and must be fetched again
  // before the next button press.
  gm = GameManager::instance.get();
  engine.time().setTimeScale(0);
  gm->inlevelscenebtn("Home");
  EXPECT_EQ(timeScale(), 0.0f);  // the menu sets it back when it opens
  engine.frame();
  EXPECT_EQ(engine.scenes().currentIndex(), 1);
}

TEST_F(RaceEnd, RateUsOpensOnlyWebLinks) {
  load(1);
  gm->inlevelscenebtn("rateus");
  ASSERT_EQ(Links::of(engine).opened().size(), 1u);
  EXPECT_EQ(Links::of(engine).opened()[0].rfind("https://", 0), 0u);
  // Neither a file link nor a web link containing a space is opened, so the count stays at the one
  // link opened before.
  gm->rateusLink = "file:///etc/passwd";
  gm->inlevelscenebtn("rateus");
  gm->rateusLink = "https://example.com/a b";
  gm->inlevelscenebtn("rateus");
  EXPECT_EQ(Links::of(engine).opened().size(), 1u);
}

}  // namespace
