/*
 * Checks what speed cap a computer rider draws in each racing situation, and when the draws
 * happen. The fixture builds a race in its own engine, lets the race controller set itself up as
 * the batch ends, and keeps hold of the player's bike, its standings and the riders. A test wakes
 * a rider, writes the situation into plain fields, then calls AdjustCap directly or runs frames
 * until the rider's own routine draws; both ways the result lands in maximumSpeed. Two flags are
 * static and shared by the riders, and a rider's start step resets them, so tests needing other
 * values set them after waking it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bike/BikeControl.h"
#include "game_types.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"
#include "race/GameManager.h"
#include "shared/SettingsKeys.h"
#include "standings/BikeAIController.h"
#include "standings/PositionManager.h"
#include "standings/SpeedAjustment.h"

using namespace platform;

namespace {

constexpr float kUntouched = 1000;  // a cap no step ever draws
constexpr int kRiders = 7;

// The player's bike and seven riders, all hand-made: only the fields the pace reads are live.
// Riders start inactive, as in the scene before set-up places them on the grid.
class Pace : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    UIHandlerV2::lvlnumber = 1;
    World& w = engine.world();
    // The controller gets its bike lists inside the batch because its set-up runs when the batch
    // ends. The assertion after endBatch depends on that order: lists filled in later would leave
    // PlayerBike unset at that point.
    w.beginBatch();
    auto& player = w.createObject("Player01");
    player.setTag("Player");
    bike = &player.addComponent<BikeControl>();
    bike->setEnabled(false);  // its physics would overwrite the speed set by the tests
    playerStandings = &player.addComponent<PositionManager>();
    // Standings stay disabled here and on the riders, so tempDistance and lap_No hold whatever a
    // test writes by hand.
    playerStandings->setEnabled(false);
    for (int i = 0; i < kRiders; ++i) {
      auto& r = w.createObject("Rider" + std::to_string(i + 1));
      r.setTag("Ai");
      auto& pace = r.addComponent<SpeedAjustment>();
      // This range does not survive set-up: at level 1 the controller replaces it with 90 to 100.
      // Tests that rely on 30 to 40 assign it again themselves.
      pace.minimumspeed = 30;
      pace.maxspeed = 40;
      r.addComponent<BikeAIController>().setEnabled(false);
      r.addComponent<PositionManager>().setEnabled(false);
      r.setActive(false);
      riders.push_back(r.handle());
    }
    gm = &w.createObject("GameManager").addComponent<GameManager>();
    gm->Bikes = {player.handle()};
    gm->Aibikes = riders;
    w.endBatch();
    ASSERT_EQ(gm->PlayerBike.get(), &player);
  }

  SpeedAjustment& pace(int i) {
    return *riders[static_cast<size_t>(i)]->getComponent<SpeedAjustment>();
  }
  // Returns a reference to the field AdjustCap writes, so a test can plant a marker value before a
  // draw and read the outcome from the same place.
  float& cap(int i) {
    return riders[static_cast<size_t>(i)]->getComponent<BikeAIController>()->maximumSpeed;
  }
  PositionManager& standings(int i) {
    return *riders[static_cast<size_t>(i)]->getComponent<PositionManager>();
  }
  // Set-up activates a rider; its start step runs on the next frame.
  SpeedAjustment& activate(int i) {
    riders[static_cast<size_t>(i)]->setActive(true);
    engine.frame();
    return pace(i);
  }

  Engine engine;
  BikeControl* bike = nullptr;
  PositionManager* playerStandings = nullptr;
  GameManager* gm = nullptr;
  std::vector<GameManager::ObjectRef> riders;
};

TEST_F(Pace, StartFindsThePlayerAndItsOwnStandingsAndResetsTheSharedFlags) {
  // Both flags start opposite to the values expected below, so the checks pass only if the start
  // step really writes them.
  SpeedAjustment::isaibikesaccelrated = true;
  SpeedAjustment::followplayerspeed = false;
  SpeedAjustment& p = activate(0);
  EXPECT_EQ(p.bikeScript.get(), bike);
  EXPECT_EQ(p.PMscript.get(), playerStandings);
  EXPECT_EQ(p.Aipmscript.get(), &standings(0));
  EXPECT_FALSE(SpeedAjustment::isaibikesaccelrated);
  EXPECT_TRUE(SpeedAjustment::followplayerspeed);
}

// One row of inputs and the closed range the cap must fall in. The three type switches are
// independent, so a row may turn on several of them to show which step has the last word.
struct Situation {
  const char* label;
  bool average, link, full;
  bool follow;
  bool crashed;
  float speed;
  // Copied into the shared isaibikesaccelrated flag; false stands for the time before the start.
  bool underWay;
  float trail;   // rider's progress measure minus the player's
  float lo, hi;  // expected cap; kUntouched for no change
};

// The rider's own range is 30..40 here, clear of every other step's range.
const Situation kSituations[] = {
    // Average to the player.
    {"average, crashed", true, false, false, false, true, 50, true, 100, 5, 10},
    {"average, slow under way", true, false, false, false, false, 9.9f, true, 100, 5, 10},
    {"average, slow before the start", true, false, false, false, false, 9.9f, false, 0, 80, 85},
    {"average, before the start", true, false, false, false, false, 50, false, 100, 80, 85},
    {"average, trails by exactly 50", true, false, false, false, false, 50, true, 50, 220, 240},
    {"average, trails by less", true, false, false, false, false, 50, true, 49.9f, 30, 40},
    {"average, at speed 10 is not slow", true, false, false, false, false, 10, true, -20, 30, 40},
    // Linked to the player.
    {"link, crashed", false, true, false, false, true, 50, true, 100, 5, 10},
    {"link, slow under way", false, true, false, false, false, 5, true, 100, 5, 10},
    {"link, slow before the start", false, true, false, false, false, 5, false, 100, 80, 85},
    {"link, before the start", false, true, false, false, false, 50, false, 100, 80, 85},
    {"link, trails by 50", false, true, false, false, false, 50, true, 60, 220, 240},
    {"link, close, no follow", false, true, false, false, false, 50, true, 0, kUntouched,
     kUntouched},
    // Full speed.
    {"full, crashed before the start", false, false, true, false, true, 50, false, 0, 5, 10},
    {"full, slow under way", false, false, true, false, false, 5, true, 0, 5, 10},
    {"full, slow before the start", false, false, true, false, false, 5, false, 0, 200, 250},
    {"full, under way", false, false, true, false, false, 50, true, 100, 200, 250},
    {"no type, no follow", false, false, false, false, false, 50, true, 100, kUntouched,
     kUntouched},
    // The last step that applies wins.
    {"average then full", true, false, true, false, false, 50, true, 0, 200, 250},
    {"average then link that changes nothing", true, true, false, false, false, 50, true, 0, 30,
     40},
    {"link then full, crashed", false, true, true, false, true, 50, true, 0, 5, 10},
    {"all three, before the start", true, true, true, false, false, 50, false, 0, 200, 250},
    // Following the player's speed overrides every type.
    {"follow, average crashed", true, false, false, true, true, 50, true, 0, 49, 50},
    {"follow, link close", false, true, false, true, false, 50, true, 0, 49, 50},
    {"follow, full under way", false, false, true, true, false, 50, true, 100, 49, 50},
    {"follow at 120", false, false, false, true, false, 120, true, 0, 119, 120},
    {"follow, player standing", true, false, false, true, false, 0, true, 0, -1, 0},
    // A bike at rest reads a few hundredths from its suspension, against a barrier about 1:
    // still standing, still no cut.
    {"follow, player settling at rest", true, false, false, true, false, 0.04f, true, 0, -1, 0},
    {"follow, player resting on a barrier", true, false, false, true, false, 1.1f, true, 0, -1, 0},
    {"follow, player rolling at 2", true, false, false, true, false, 2, true, 0, 1, 2},
};

// Runs the whole table on one rider. Each pass writes every input again, so no row depends on what
// an earlier row left behind.
TEST_F(Pace, EachStepDrawsFromTheRangeOfThePlayersSituation) {
  SpeedAjustment& p = activate(0);
  for (const Situation& s : kSituations) {
    p.isaveragetoplayer = s.average;
    p.islinktoplayer = s.link;
    p.isfullspeed = s.full;
    // Restores the range the table expects, since set-up has put the level's 90 to 100 in these
    // fields.
    p.minimumspeed = 30;
    p.maxspeed = 40;
    SpeedAjustment::followplayerspeed = s.follow;
    SpeedAjustment::isaibikesaccelrated = s.underWay;
    bike->crash = s.crashed;
    bike->speed = s.speed;
    // Only the difference between the two measures matters, and a larger one means further behind.
    // With 300 as the base, a trail of 50 gives 350 and counts as trailing (220 to 240), while
    // 49.9 gives 349.9 and keeps the rider's own 30 to 40.
    playerStandings->tempDistance = 300;
    standings(0).tempDistance = 300 + s.trail;
    // Several draws, so a wrong range shows even when it overlaps at one end.
    for (int draw = 0; draw < 8; ++draw) {
      // Planted again before every draw; otherwise a value left by the previous draw could pass
      // for a fresh one in rows where nothing should be written.
      cap(0) = kUntouched;
      p.AdjustCap();
      EXPECT_GE(cap(0), s.lo) << s.label;
      EXPECT_LE(cap(0), s.hi) << s.label;
    }
  }
}

// On Hard the follow flag set here no longer decides the cap. The rider draws from 190 to 230, not
// from the 90 to 100 in its range fields, and the result is scaled by its distance from the
// player.
TEST_F(Pace, HardRidersRaceTheirOwnRangeWithABandOnTheGap) {
  SpeedAjustment& p = activate(0);
  p.isaveragetoplayer = true;
  SpeedAjustment::followplayerspeed = true;
  bike->speed = 120;
  playerStandings->tempDistance = 300;
  struct Case {
    const char* label;
    int difficulty;
    bool underWay;
    float trail;  // rider's progress measure minus the player's: positive trails
    float lo, hi;
    float bend;  // the rider's bend speed factor after the draw
  };
  // Expected limits are 190 and 230 times one factor. At 150 m ahead it is 0.775, giving 147.25
  // and 178.25; 100 m behind it is 1.25, giving 237.5 and 287.5. The 900 m rows show where it
  // stops growing: 0.7 ahead (133 to 161) and 1.5 behind (285 to 345).
  for (Case c :
       {Case{"normal follows the player", 0, true, 100, 119, 120, 1},
        Case{"hard, level with the player", 1, true, 0, 190, 230, 1.4f},
        Case{"hard, 150 m ahead: the cap falls", 1, true, -150, 147.25f, 178.25f, 1.4f},
        Case{"hard, far ahead: the band is full", 1, true, -900, 133, 161, 1.4f},
        Case{"hard, 100 m behind", 1, true, 100, 237.5f, 287.5f, 1.5f},
        Case{"hard, far behind: the band is full", 1, true, 900, 285, 345, 1.6f},
        Case{"hard before the lights: its own range too", 1, false, 100, 237.5f, 287.5f, 1.5f}}) {
    engine.store().setInt(keys::Difficulty, c.difficulty);
    SpeedAjustment::isaibikesaccelrated = c.underWay;
    standings(0).tempDistance = 300 + c.trail;
    auto* driver = p.gameObject().getComponent<BikeAIController>();
    // Reset for each row, so the Normal row proves that the factor is left alone and the Hard rows
    // prove that it is written.
    driver->bendSpeedFactor = 1;
    for (int draw = 0; draw < 8; ++draw) {
      p.AdjustCap();
      EXPECT_GE(cap(0), c.lo) << c.label;
      EXPECT_LE(cap(0), c.hi) << c.label;
    }
    EXPECT_NEAR(driver->bendSpeedFactor, c.bend, 1e-5) << c.label;
  }
  // On different laps (the player has finished) the gap means nothing: no band.
  SpeedAjustment::isaibikesaccelrated = true;
  // With equal laps a 900 m lead would pull the cap down to between 133 and 161, which does not
  // overlap the 190 to 230 expected here, so the lap comparison alone explains a pass.
  standings(0).tempDistance = 300 - 900;
  playerStandings->lap_No = 2;
  for (int draw = 0; draw < 8; ++draw) {
    p.AdjustCap();
    EXPECT_GE(cap(0), 190) << "player home";
    EXPECT_LE(cap(0), 230) << "player home";
  }
  playerStandings->lap_No = 1;
  // A speed gate's hold on a rider's top speed: Hard lifts it to the player's at the next draw,
  // Normal keeps it.
  auto& own = p.gameObject().addComponent<BikeControl>();
  own.setEnabled(false);
  bike->bikeSetting.LimitForwardSpeed = 200;
  for (int difficulty : {0, 1}) {
    engine.store().setInt(keys::Difficulty, difficulty);
    // Put back to 100 for each difficulty, so that the 200 expected on Hard must come from this
    // draw and the player's own limit.
    own.bikeSetting.LimitForwardSpeed = 100;
    p.AdjustCap();
    EXPECT_EQ(own.bikeSetting.LimitForwardSpeed, difficulty ? 200 : 100) << difficulty;
  }
  engine.store().setInt(keys::Difficulty, 0);
}

TEST_F(Pace, WithoutThePlayersBikeOrStandingsTheCapIsLeftOrTheRiderCountsAsClose) {
  SpeedAjustment& p = activate(0);
  SpeedAjustment::followplayerspeed = false;
  SpeedAjustment::isaibikesaccelrated = true;
  p.isaveragetoplayer = true;
  p.minimumspeed = 30;
  p.maxspeed = 40;
  bike->speed = 50;
  standings(0).tempDistance = 500;
  // Without the player's standings there is no gap to measure. Had the player's measure been below
  // 450, the rider's 500 would have meant trailing and a draw from 220 to 240.
  p.PMscript = nullptr;
  cap(0) = kUntouched;
  p.AdjustCap();
  EXPECT_GE(cap(0), 30) << "no player standings: not trailing, own range";
  EXPECT_LE(cap(0), 40);
  p.bikeScript = nullptr;
  cap(0) = kUntouched;
  p.AdjustCap();
  EXPECT_EQ(cap(0), kUntouched) << "no player's bike: nothing to pace by";
}

// Frames last a sixtieth of a second by default, so 240 of them make the four seconds. The first
// cap falls on frame 242 and the next on frame 482, which is why 239 further frames must still
// show the old value.
TEST_F(Pace, CapsComeFourSecondsAndAFrameAfterActivationThenEveryFourSecondsWhilePaused) {
  bike->speed = 50;
  cap(0) = kUntouched;
  activate(0);  // frame 1: the start step
  engine.runFrames(240);
  EXPECT_EQ(cap(0), kUntouched) << "not yet at frame 241";
  engine.frame();
  EXPECT_GE(cap(0), 49) << "frame 242: 4 s after the routine's first frame";
  EXPECT_LE(cap(0), 50);

  // The new speed moves the expected range from 49 to 50 up to 119 to 120, so the old cap and the
  // new one cannot be confused.
  bike->speed = 120;
  engine.time().setTimeScale(0);
  engine.runFrames(239);
  EXPECT_LE(cap(0), 50) << "the next cap is not due yet";
  engine.frame();
  EXPECT_GE(cap(0), 119) << "4 s of real time later, with the game paused";
  EXPECT_LE(cap(0), 120);
}

TEST_F(Pace, CapsKeepComingWhileTheComponentIsDisabledAndStopWithItsObject) {
  bike->speed = 50;
  SpeedAjustment& p = activate(0);
  p.setEnabled(false);  // as when the rider finishes
  cap(0) = kUntouched;
  // Together with the frame inside activate this reaches frame 243, just past the first draw on
  // frame 242.
  engine.runFrames(242);
  EXPECT_GE(cap(0), 49);
  EXPECT_LE(cap(0), 50) << "a finished rider's caps are still written";

  riders[0]->setActive(false);  // eliminated
  cap(0) = kUntouched;
  // Five seconds is longer than the four between draws, so a routine still running would have
  // overwritten the marker.
  engine.runFrames(5 * 60);
  EXPECT_EQ(cap(0), kUntouched);
}

TEST_F(Pace, RaceSetUpGivesEveryRiderTheLevelsRangeAndMarksAverageRiders) {
  // The fixture's race controller set up level 1.
  for (int i = 0; i < kRiders; ++i) {
    EXPECT_EQ(pace(i).minimumspeed, 90) << "rider " << i;
    EXPECT_EQ(pace(i).maxspeed, 100) << "rider " << i;
    EXPECT_EQ(pace(i).isaveragetoplayer, i >= 1) << "rider " << i;
  }
}

TEST_F(Pace, SpeedRangesAndTypesFollowTheLevelNumber) {
  struct Case {
    int level;
    bool setsRange;
    // Both ends are included: 1 and 6 mark the last six riders, 0 and 4 the first five. Levels
    // outside 1 to 10 leave the speed range alone but still mark entries 0 to 4.
    int first, last;  // entries marked average to the player
  };
  const Case cases[] = {{1, true, 1, 6},  {2, true, 0, 4},  {3, true, 1, 6},  {4, true, 0, 4},
                        {5, true, 0, 4},  {6, true, 0, 4},  {7, true, 1, 6},  {8, true, 0, 4},
                        {9, true, 1, 6},  {10, true, 1, 6}, {0, false, 0, 4}, {11, false, 0, 4},
                        {-3, false, 0, 4}};
  for (const Case& c : cases) {
    for (int i = 0; i < kRiders; ++i) {
      pace(i).minimumspeed = 30;
      pace(i).maxspeed = 40;
      // Cleared for each level because marking only ever sets the flag, as the check on entry 0 at
      // the end shows; marks from the previous level would otherwise remain.
      pace(i).isaveragetoplayer = false;
    }
    GameManager::lvlnumber = c.level;
    gm->AssignAIbikeSpeedRange();
    for (int i = 0; i < kRiders; ++i) {
      EXPECT_EQ(pace(i).minimumspeed, c.setsRange ? 90 : 30)
          << "level " << c.level << " rider " << i;
      EXPECT_EQ(pace(i).maxspeed, c.setsRange ? 100 : 40) << "level " << c.level << " rider " << i;
      EXPECT_EQ(pace(i).isaveragetoplayer, i >= c.first && i <= c.last)
          << "level " << c.level << " rider " << i;
    }
  }
  // Entry 0 keeps its scene type where it is not marked.
  pace(0).isaveragetoplayer = true;
  GameManager::lvlnumber = 7;
  gm->BikeAitype();
  EXPECT_TRUE(pace(0).isaveragetoplayer);
}

TEST_F(Pace, AShortOrGappyRiderListIsMarkedAsFarAsItGoes) {
  // Level 3 marks entries 1 to 6, but this list has three entries and the middle one is empty. The
  // marking must skip the empty reference and stop at the end of the list, which leaves only entry
  // 2 marked.
  gm->Aibikes = {riders[0], GameManager::ObjectRef(), riders[2]};
  // Set-up at level 1 has already marked riders 1 to 6, so the flags are cleared before the call
  // under test.
  for (int i = 0; i < kRiders; ++i) pace(i).isaveragetoplayer = false;
  GameManager::lvlnumber = 3;
  gm->AssignAIbikeSpeedRange();
  EXPECT_FALSE(pace(0).isaveragetoplayer);
  EXPECT_TRUE(pace(2).isaveragetoplayer);
  EXPECT_FALSE(pace(3).isaveragetoplayer) << "not in the list";
}

}  // namespace
