/*
 * Checks how racers pass waypoints, count laps, rank each other and report to the race controller.
 * Each test places racers and sets their waypoint or lap by hand, and a frame then makes every
 * PositionManager measure its distance and update its state. The player's results reach the lap
 * text, the gameplay panel and the wrong-way sign, while finished riders are moved to slots. The
 * level number, the lap total and the finish counter are static, so they are not tied to one
 * scene.
 */
#include <gtest/gtest.h>

#include "game_types.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/WaypointContainer.h"
#include "standings/PositionManager.h"

using namespace platform;

namespace {

// A straight track along +z with waypoints every 100 m, a race controller with a lap text and
// a wrong-way sign, and racers placed by hand.
class Standings : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerAllTypes();
    // Chosen before the controller exists; the check at the end of SetUp confirms that this level
    // gives a one-lap race.
    UIHandlerV2::lvlnumber = 1;
    World& w = engine.world();
    auto& track = w.createObject("Track").addComponent<WaypointContainer>();
    track.waypoints = {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}};
    // The controller is added to an active object, so the batch holds its start until the text,
    // the sign and the finish slots are wired.
    w.beginBatch();
    auto& gmObject = w.createObject("GameManager");
    gm = &gmObject.addComponent<GameManager>();
    gm->currentlaptext = &w.createObject("LapText").addComponent<Text>();
    auto& sign = w.createObject("wrongway");
    gm->wrongway = sign.handle();
    gm->gameplay_panel = w.createObject("gameplay").handle();
    auto& finish = w.createObject("Finish");
    // The slots stand at x 50, 51 and 52, far from the track, so a rider's x tells which slot it
    // took.
    auto& level1 = w.createObject("level1", &finish);
    for (int i = 0; i < 3; ++i)
      w.createObject("slot" + std::to_string(i), &level1)
          .transform()
          .setPosition({50.0f + i, 0, 0});
    gm->AibikeFinishposs = finish.handle();
    w.endBatch();
    ASSERT_EQ(GameManager::TotalLaps, 1);
  }

  // Tests add all their racers before the first frame, so each one starts with the full field
  // around it.
  PositionManager& racer(const std::string& name, const char* tag, Vec3 at) {
    World& w = engine.world();
    auto& o = w.createObject(name);
    o.setTag(tag);
    o.transform().setPosition(at);
    auto& pm = o.addComponent<PositionManager>();
    pm.Playername = name;
    return pm;
  }
  void place(PositionManager& pm, Vec3 at) { pm.transform().setPosition(at); }

  Engine engine;
  GameManager* gm = nullptr;
};

// Waypoint 1 is at z 100, so z 60 is exactly 40 away and does not count, while z 61 is 39 away and
// does.
TEST_F(Standings, AWaypointIsPassedOnlyInsideThePassRadius) {
  auto& p = racer("solo", "Ai", {0, 0, 60});  // 40 from waypoint 1
  p.current_Waypoint = 1;
  engine.frame();
  EXPECT_FLOAT_EQ(p.currentDistance, 40.0f);
  EXPECT_EQ(p.current_Waypoint, 1) << "exactly at the radius has not passed";
  place(p, {0, 0, 61});
  engine.frame();
  EXPECT_EQ(p.current_Waypoint, 2);
  EXPECT_EQ(p.total_Contestants, 1);
  EXPECT_EQ(p.position, 1) << "a single racer leads";
}

TEST_F(Standings, TheLapCountsAtTheLastWaypointAndTheFirstPassFinishesOneLapRace) {
  auto& p = racer("Player01", "Player", {0, 0, 290});
  // The last waypoint, at z 300, is 10 away. Passing it wraps the index to 0 and raises the lap to
  // 2, beyond the single lap of the race.
  p.current_Waypoint = 3;
  engine.frame();
  EXPECT_EQ(p.current_Waypoint, 0);
  EXPECT_EQ(p.lap_No, 2);
  EXPECT_EQ(gm->currentlaptext->text, "1") << "a finished player's lap text shows the total";
  EXPECT_FALSE(gm->gameplay_panel->activeSelf());
}

TEST_F(Standings, FinishedRidersParkInFinishSlotsInOrder) {
  auto& a = racer("a", "Ai", {0, 0, 295});
  auto& b = racer("b", "Ai", {0, 0, 280});
  // They are 5 and 20 from the last waypoint, so both finish in the same frame and must still get
  // separate slots.
  a.current_Waypoint = b.current_Waypoint = 3;
  engine.frame();
  EXPECT_EQ(a.transform().position().x, 50.0f);
  EXPECT_EQ(b.transform().position().x, 51.0f);
  EXPECT_EQ(PositionManager::fbcounter, 2);
}

TEST_F(Standings, PositionsFollowProgressAndEqualMeasuresChangeNothing) {
  auto& front = racer("front", "Ai", {0, 0, 0});
  auto& back = racer("back", "Ai", {0, 0, 0});
  engine.frame();  // start: both stand at waypoint 0 with every opponent ahead
  EXPECT_EQ(front.position, 2);
  EXPECT_EQ(back.position, 2) << "equal measures keep the starting places";
  // From z 70 waypoint 1 is 30 away and is passed; from z 50 it is 50 away and is not.
  place(front, {0, 0, 70});
  place(back, {0, 0, 50});
  engine.frame();
  // A second frame lets each racer compare measures that both took after the move.
  engine.frame();
  EXPECT_EQ(front.current_Waypoint, 2);  // waypoint 0 was passed at the start, 1 at z 70
  EXPECT_EQ(back.current_Waypoint, 1);
  EXPECT_EQ(front.position, 1);
  EXPECT_EQ(back.position, 2);
  // A place is one more than the number of opponents flagged as ahead, so the leader has none
  // flagged.
  EXPECT_EQ(front.position,
            1 + std::count(front.opponentLogicBool.begin(), front.opponentLogicBool.end(), true));
}

TEST_F(Standings, RacersOnDifferentLapsAreNotCompared) {
  // With more laps to go, lap 2 is not a finish and the leader stays in the race.
  GameManager::TotalLaps = 3;
  auto& leader = racer("leader", "Ai", {0, 0, 150});
  auto& lapped = racer("lapped", "Ai", {0, 0, 250});
  engine.frame();
  leader.lap_No = 2;
  // Taken while both were on the same lap; once the laps differ, this place must stay as it is.
  int before = lapped.position;
  engine.runFrames(3);
  EXPECT_EQ(lapped.position, before);
}

TEST_F(Standings, TheWrongWaySignHasHysteresis) {
  auto& p = racer("Player01", "Player", {0, 0, 40});
  p.checkBackMoving = true;
  p.current_Waypoint = 2;  // 160 ahead
  engine.frame();
  // Waypoint 2 is at z 200. From 160, z 38.5 gives 161.5, a growth of 1.5, and the sign shows; 162
  // adds only 0.5 and keeps it. Back at 161.5 it clears, and the later growths of 0.5 do not bring
  // it back.
  struct Step {
    float z;
    bool sign;
  };
  // Moving away by more than 1 shows it; growing by up to 1 keeps it; shrinking clears it.
  for (Step s : {Step{38.5f, true}, Step{38.0f, true}, Step{38.0f, true}, Step{38.5f, false},
                 Step{38.0f, false}, Step{37.5f, false}}) {
    place(p, {0, 0, s.z});
    engine.frame();
    EXPECT_EQ(gm->wrongway->activeSelf(), s.sign) << "at z " << s.z;
  }
}

TEST_F(Standings, RemainingDistanceIncludesTheClosingSegment) {
  auto& p = racer("x", "Ai", {0, 0, 0});
  engine.frame();
  // Three segments of 100 plus 300 back to the first waypoint. From index 3 only the closing 300
  // is left, and an index past the end gives 0.
  EXPECT_FLOAT_EQ(p.RemainingDistance(0), 600.0f);
  EXPECT_FLOAT_EQ(p.RemainingDistance(3), 300.0f);
  EXPECT_FLOAT_EQ(p.RemainingDistance(4), 0.0f);
}

// Asked again and again, the distance follows every change of the index or of the waypoints.
TEST_F(Standings, RemainingDistanceFollowsTheIndexAndTheWaypoints) {
  auto& p = racer("x", "Ai", {0, 0, 0});
  engine.frame();
  auto* track = engine.world().findObjectOfType<WaypointContainer>();
  ASSERT_NE(track, nullptr);
  EXPECT_FLOAT_EQ(p.RemainingDistance(1), 500.0f);
  EXPECT_FLOAT_EQ(p.RemainingDistance(1), 500.0f);
  EXPECT_FLOAT_EQ(p.RemainingDistance(2), 400.0f);
  // The index and the number of waypoints are unchanged, so a remembered result checked only
  // against those would be stale. Now 50 + 250 = 300.
  track->waypoints[3] = {0, 0, 250};  // moved in place
  EXPECT_FLOAT_EQ(p.RemainingDistance(2), 300.0f);
  track->waypoints.push_back({0, 0, 400});
  // From z 200 it is 50 + 150, then 400 back to the start.
  EXPECT_FLOAT_EQ(p.RemainingDistance(2), 600.0f);
  track->waypoints.resize(2);
  // Two waypoints remain, so index 2 is past the end, and index 1 has only the closing 100.
  EXPECT_FLOAT_EQ(p.RemainingDistance(2), 0.0f);
  EXPECT_FLOAT_EQ(p.RemainingDistance(1), 100.0f);
}

}  // namespace
