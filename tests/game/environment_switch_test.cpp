/*
 * Checks which of two environments a race shows, from the level and the stored "Env" value, and
 * how the pause menu's button changes that value. The store is written before the race loads; the
 * button writes it and reloads the race.
 */
#include "menu/CangeEnvironment.h"
#include "platform/ui/button.h"
#include "race_fixture.h"

namespace {

class EnvironmentSwitch : public RaceScene {};

// Level 1 shows the second environment, level 3 the first; "Env" 1 shows the second in both.
TEST_F(EnvironmentSwitch, ThePreferenceShowsTheSecondEnvironmentFromTheFirstFrame) {
  struct Case {
    int level, env;
    bool second;
  };
  // Level 3 with Env 7 shows that a value other than 1 does not select the second environment.
  const Case cases[] = {{1, 0, true}, {3, 0, false}, {3, 1, true}, {1, 1, true}, {3, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", Env " + std::to_string(c.env));
    store().setInt("Env", c.env);
    load(c.level);
    engine.frame();
    EXPECT_EQ(engine.world().findPath("/Environment2")->activeSelf(), c.second);
    EXPECT_EQ(engine.world().findPath("/Environment1")->activeSelf(), !c.second);
  }
}

TEST_F(EnvironmentSwitch, ThePauseMenuButtonFlipsItAndReloadsTheRace) {
  load(3);
  const int loads = engine.scenes().loadCount();
  gm->inlevelscenebtn("pause");
  auto* button = engine.world().findPath("/Panels/Pause/Environment");
  ASSERT_NE(button, nullptr);
  button->getComponent<platform::Button>()->click();
  EXPECT_EQ(store().getInt("Env"), 1);
  // The first frame carries out the reload; the second lets the new scene apply the preference.
  engine.frame();
  EXPECT_EQ(engine.scenes().loadCount(), loads + 1);
  engine.frame();
  EXPECT_TRUE(engine.world().findPath("/Environment2")->activeSelf());
  engine.world().findPath("/Environment")->getComponent<CangeEnvironment>()->Changeenvironment();
  EXPECT_EQ(store().getInt("Env"), 0);
}

}  // namespace
