/*
 * Checks what a finished race pays, first on the reward functions of the two end panels, then in
 * the loaded race scene. In the scene, finish() opens the panel; a victory adds the reward to the
 * stored cash once, and a lost race leaves the cash alone.
 */
#include "menu/PositiondisplayLC.h"
#include "menu/PositiondisplayLf.h"
#include "race_fixture.h"

namespace {

TEST(RewardTable, VictoryPaysByLevelAndInLevelOneByPlace) {
  struct Case {
    int level, place, extracash, previous, reward;
  };
  // Where no reward applies, the previous value comes back: fourth place in level 1 and the levels
  // 0 and 11. Level 10 adds the extra cash to a fixed 3500, so 120 gives 3620.
  const Case cases[] = {
      {1, 1, 0, 77, 3000}, {1, 2, 0, 77, 2000},   {1, 3, 0, 77, 1000}, {1, 4, 0, 77, 77},
      {2, 5, 0, 0, 4500},  {3, 1, 0, 0, 4000},    {4, 2, 0, 0, 5000},  {5, 1, 340, 0, 340},
      {5, 1, 0, 9, 0},     {6, 3, 0, 0, 4000},    {7, 1, 0, 0, 5000},  {8, 2, 0, 0, 5000},
      {9, 1, 0, 0, 4000},  {10, 1, 120, 0, 3620}, {10, 2, 0, 0, 3500}, {11, 1, 500, 42, 42},
      {0, 1, 0, 5, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PositiondisplayLC::reward(c.level, c.place, c.extracash, c.previous), c.reward)
        << "level " << c.level << " place " << c.place;
}

TEST(RewardTable, TheFailurePanelsTableDiffersInLevelsThreeAndSeven) {
  // Levels 0 and 11 lie outside the game's ten, so both tables must also agree on returning the
  // previous 9.
  for (int level = 0; level <= 11; ++level) {
    const int won = PositiondisplayLC::reward(level, 2, 50, 9);
    const int lost = PositiondisplayLf::reward(level, 2, 50, 9);
    EXPECT_EQ(lost, level == 3 ? 5000 : level == 7 ? 4000 : won) << level;
  }
}

class RewardScene : public RaceScene {};

TEST_F(RewardScene, TheVictoryPanelShowsAndPaysTheReward) {
  struct Case {
    int level, place, extracash, reward;
  };
  const Case cases[] = {{1, 2, 0, 2000}, {1, 1, 0, 3000}, {5, 3, 340, 340},
                        {5, 1, 0, 0},    {7, 1, 0, 5000}, {10, 1, 120, 3620}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // Written again for every row, as the reward of the row before has been added to it.
    store().setInt("PlayerCash", 100);
    load(c.level);
    GameManager::Extracash = c.extracash;
    finish(c.place, 5);
    ASSERT_TRUE(shown("/Panels/LevelComplete"));
    EXPECT_EQ(PositiondisplayLC::lvlcash, c.reward);
    EXPECT_EQ(text("/Panels/LevelComplete/Reward"), std::to_string(c.reward) + "$");
    EXPECT_EQ(store().getInt("PlayerCash"), 100 + c.reward);
    // Once per victory: the panel stays up, nothing more is paid.
    advance(3);
    EXPECT_EQ(store().getInt("PlayerCash"), 100 + c.reward);
  }
}

TEST_F(RewardScene, ALostRaceShowsThePlaceAndStageAndPaysNothing) {
  store().setInt("PlayerCash", 100);
  // A marker value: a lost race must leave the last victory's reward as it was.
  PositiondisplayLC::lvlcash = 1234;
  load(7);
  finish(2);
  ASSERT_TRUE(shown("/Panels/levelfailpanel"));
  EXPECT_EQ(store().getInt("PlayerCash"), 100);
  EXPECT_EQ(text("/Panels/levelfailpanel/Stage/Number"), "7");
  EXPECT_TRUE(shown("/Panels/levelfailpanel/Places/Place2"));
  EXPECT_FALSE(shown("/Panels/levelfailpanel/Places/Place1"));
  EXPECT_EQ(PositiondisplayLC::lvlcash, 1234);
}

}  // namespace
