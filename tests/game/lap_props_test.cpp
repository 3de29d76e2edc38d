// What changes along the track when the player starts a new lap, counts a checkpoint or is put
// back on a respawn pose.

#include <gtest/gtest.h>

#include "race_fixture.h"

using namespace platform;

namespace {

// Steps through laps by writing the number instead of riding them, so a test needs only load() and
// then lap().
class LapProps : public RaceScene {
 protected:
  void lap(int n) {
    // The activation call takes no lap number, so the player has to carry it before the call is
    // made.
    player()->lap_No = n;
    gm->LapsbasedpropsActivation();
  }
  bool set(const std::string& name, int level) {
    return shown("/Race/Levels/Level" + std::to_string(level) + "/" + name);
  }
  // Levels count from 1 and the boards from 0, so level 5 reads finishboard[4]. Level 0 would wrap
  // to a huge index.
  bool board(int level) { return gm->finishboard[static_cast<size_t>(level - 1)]->activeSelf(); }
};

struct SwapCase {
  int level;
  std::vector<const char*> lapOne, lapTwo;  // sets shown before and after lap 2 begins
};

TEST_F(LapProps, LapTwoSwapsEachLevelsSetsAndShowsTheLastLap) {
  // Levels 4, 6 and 7 name no sets, so there the check is that none of the known sets shows on
  // either lap, while the last-lap sign and the finish board still appear.
  const SwapCase cases[] = {
      {2, {"Checkpoints"}, {"Checkpoints", "L2L2Checkpoints"}},
      {3, {"BoostL7L1"}, {"BoostL7L2"}},
      {8, {"BoostL8L1", "CheckpointL8L1"}, {"BoostL8L2", "CheckpointL8L2"}},
      {9, {"FuelL9L1", "BoostL9L1"}, {"FuelL9L2", "BoostL9L2"}},
      {10, {"BoostL10L1", "CoinsL10L1"}, {"BoostL10L2", "CoinsL10L2"}},
      {4, {}, {}},
      {6, {}, {}},
      {7, {}, {}},
  };
  // This list has to hold each set named in the cases above. A set that is missing here is never
  // looked at.
  const char* all[] = {"Checkpoints", "L2L2Checkpoints", "BoostL7L1",      "BoostL7L2",
                       "BoostL8L1",   "BoostL8L2",       "CheckpointL8L1", "CheckpointL8L2",
                       "FuelL9L1",    "FuelL9L2",        "BoostL9L1",      "BoostL9L2",
                       "BoostL10L1",  "BoostL10L2",      "CoinsL10L1",     "CoinsL10L2"};
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    load(c.level);
    auto expectShown = [&](const std::vector<const char*>& on) {
      for (const char* name : all) {
        // The lookup goes straight to the world because a missing object is normal here, as most
        // names belong to other levels.
        GameObject* o =
            engine.world().findPath("/Race/Levels/Level" + std::to_string(c.level) + "/" + name);
        if (!o) continue;  // another level's set
        // The names are compared as strings, since comparing two const char pointers would compare
        // addresses.
        const bool want = std::find_if(on.begin(), on.end(), [&](const char* n) {
                            return std::string(n) == name;
                          }) != on.end();
        EXPECT_EQ(o->activeInHierarchy(), want) << name;
      }
    };
    expectShown(c.lapOne);
    // The sign must be hidden first, so that its showing below is owed to lap 2.
    EXPECT_FALSE(shown("/Canvas/gameplay/LastLap"));
    lap(2);
    expectShown(c.lapTwo);
    EXPECT_TRUE(shown("/Canvas/gameplay/LastLap"));
    EXPECT_TRUE(board(c.level));
  }
}

TEST_F(LapProps, LevelOneChangesNothing) {
  load(1);
  lap(2);
  EXPECT_FALSE(shown("/Canvas/gameplay/LastLap"));
  EXPECT_FALSE(board(1));
}

// This level runs one lap longer: lap 2 brings the Lap2 sign and keeps the finish board off, and
// lap 3 brings the last-lap sign and the board.
TEST_F(LapProps, LevelFiveMovesOnToTheNextCashSetEachLap) {
  load(5);
  EXPECT_TRUE(set("L5Cash1", 5));
  EXPECT_FALSE(set("L5Cash2", 5));
  lap(2);
  EXPECT_FALSE(set("L5Cash1", 5));
  EXPECT_TRUE(set("L5Cash2", 5));
  EXPECT_TRUE(shown("/Canvas/gameplay/Lap2"));
  EXPECT_FALSE(shown("/Canvas/gameplay/LastLap"));
  EXPECT_FALSE(board(5));
  lap(3);
  EXPECT_FALSE(set("L5Cash2", 5));
  EXPECT_TRUE(set("L5Cash3", 5));
  EXPECT_TRUE(shown("/Canvas/gameplay/LastLap"));
  EXPECT_TRUE(board(5));
}

// Level 3 swaps its sets on lap 2. Going straight to lap 3 leaves the first-lap sets in place, so
// the swap depends on the exact number and not on having passed it.
TEST_F(LapProps, OtherLapsChangeNothing) {
  load(3);
  lap(3);
  EXPECT_TRUE(set("BoostL7L1", 3));
  EXPECT_FALSE(set("BoostL7L2", 3));
  EXPECT_FALSE(shown("/Canvas/gameplay/LastLap"));
}

TEST_F(LapProps, ACheckpointRidesItsEffectAndCountsOnTheHud) {
  load(2);
  // New effects are added after the existing children, so this count is also the index of the
  // first one.
  const size_t children = gm->PlayerBike->transform().childCount();
  gm->updateCurrentCheckpoints();
  gm->updateCurrentCheckpoints();
  EXPECT_EQ(gm->checkpointspicked_int, 2);
  EXPECT_EQ(text("/Canvas/gameplay/Checkpoints/Picked"), "2");
  ASSERT_EQ(gm->PlayerBike->transform().childCount(), children + 2);
  const Transform& effect = gm->PlayerBike->transform().child(children);
  EXPECT_TRUE(effect.gameObject().activeSelf());
  EXPECT_NEAR(effect.localPosition().y, 1.106f, 1e-4f);
  EXPECT_NEAR(effect.localPosition().z, 1.522f, 1e-4f);
}

TEST_F(LapProps, RespawningPutsTheBikeOnTheLastPosePassed) {
  load(1);
  GameObject* bike = gm->PlayerBike.get();
  EXPECT_EQ(gm->RespawnPoint.get(), engine.world().findPath("/Race/PlayerStarts/Start1"));
  GameObject* pose = engine.world().findPath("/Race/Levels/Level1/Props/Respawn2");
  ASSERT_NE(pose, nullptr);
  gm->RespawnPoint = pose;
  // The bike is moved away first, otherwise the distance check could pass without a respawn.
  bike->transform().setPosition({1, 2, 3});
  gm->RespawnbikeOncenter();
  EXPECT_NEAR(distance(bike->transform().position(), pose->transform().position()), 0, 1e-3f);
  EXPECT_NEAR(angleBetween(bike->transform().rotation(), pose->transform().rotation()), 0, 0.1f);
}

}  // namespace
