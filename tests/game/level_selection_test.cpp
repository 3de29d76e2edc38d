/*
 * Checks how the stored "levels" value decides which of the fifteen carousel entries can be
 * played, and how a chosen one leads into the race. Each test writes the store, opens the menu and
 * walks to the level selection, because the progress has to be in place before the scene loads.
 * LevelSelection::counter is the shown entry counted from 0, while UIHandlerV2::lvlnumber is the
 * level to race counted from 1.
 */
#include "menu_fixture.h"

namespace {

using LevelSelect = MenuScene;

// Indexes start at 0 and object names at 1, so entry(14) is Level15.
std::string entry(int i) {
  return "/Canvas/Panels/LevelSelection/Levels/Level" + std::to_string(i + 1);
}

// Opens level selection through the menu's panels.
void toLevelSelection(LevelSelect& t) {
  // The first press leads from the main menu to the garage, the second from there to the levels.
  // The menu must therefore be on its main panel.
  t.menu->NextButton();
  t.menu->NextButton();
}

TEST_F(LevelSelect, PlayableLevelsFollowTheStoredProgress) {
  struct Case {
    int levels;        // as stored
    int playableUpTo;  // the highest playable entry
    int shown;         // the entry the carousel opens on
  };
  // Play stores 0 to 9; a damaged value reads as the nearest of those.
  const Case cases[] = {{0, 0, 0}, {3, 3, 3}, {9, 9, 9}, {10, 9, 9}, {-4, 0, 0}, {99, 9, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE("levels " + std::to_string(c.levels));
    store().setInt("levels", c.levels);
    open();
    toLevelSelection(*this);
    EXPECT_EQ(LevelSelection::counter, c.shown);
    for (int i = 0; i < 15; ++i) {
      auto* b = find(entry(i) + "/Button")->getComponent<platform::Button>();
      // A stored 3 makes entries 0 to 3 playable, which is four levels.
      EXPECT_EQ(b->interactable, i <= c.playableUpTo) << "entry " << i;
      EXPECT_EQ(shownSelf(entry(i)), i == c.shown) << "entry " << i;
    }
    EXPECT_TRUE(shown("/Canvas/Panels/LevelSelection/Play"));
    EXPECT_EQ(shown("/Canvas/Panels/LevelSelection/Previous"), c.shown != 0);
  }
}

TEST_F(LevelSelect, TheArrowsStayWithinTheEntries) {
  store().setInt("levels", 2);
  open();
  toLevelSelection(*this);
  auto* carousel = LevelSelection::instance.get();
  ASSERT_NE(carousel, nullptr);
  // From entry 2, twelve presses reach entry 14 and the other eight must do nothing.
  for (int i = 0; i < 20; ++i) carousel->next();
  EXPECT_EQ(LevelSelection::counter, 14);
  EXPECT_FALSE(shown("/Canvas/Panels/LevelSelection/NextLevel"));
  EXPECT_TRUE(shown("/Canvas/Panels/LevelSelection/Previous"));
  // Entries past the reached ones show no play button.
  EXPECT_FALSE(shown("/Canvas/Panels/LevelSelection/Play"));
  carousel->Previus();
  EXPECT_EQ(LevelSelection::counter, 13);
  EXPECT_TRUE(shown("/Canvas/Panels/LevelSelection/NextLevel"));
  // Thirteen presses reach entry 0 and the remaining seven must not go below it.
  for (int i = 0; i < 20; ++i) carousel->Previus();
  EXPECT_EQ(LevelSelection::counter, 0);
  EXPECT_FALSE(shown("/Canvas/Panels/LevelSelection/Previous"));
  EXPECT_TRUE(shown("/Canvas/Panels/LevelSelection/Play"));
}

TEST_F(LevelSelect, PlayStartsTheShownLevelSixSecondsLater) {
  store().setInt("levels", 9);
  open();
  toLevelSelection(*this);
  // The carousel opens on entry 9, so five steps back end on entry 4, which is level 5.
  LevelSelection::instance->Previus();
  LevelSelection::instance->Previus();
  LevelSelection::instance->Previus();
  LevelSelection::instance->Previus();
  LevelSelection::instance->Previus();
  ASSERT_EQ(LevelSelection::counter, 4);
  press("/Canvas/Panels/LevelSelection/Play");
  EXPECT_TRUE(shown("/Canvas/Loading"));
  EXPECT_EQ(UIHandlerV2::lvlnumber, 5);
  // At 60 frames a second this is 354 frames, just short of six seconds. The next 8 bring it to
  // 362, just past them.
  engine.runFrames(59 * 6);
  EXPECT_EQ(engine.scenes().currentName(), "MainMenu");
  engine.runFrames(8);
  EXPECT_EQ(engine.scenes().currentName(), "Gameplay");
}

TEST_F(LevelSelect, TheShortcutIsForFirstTimePlayersOnly) {
  open();
  EXPECT_TRUE(shown("/Canvas/Panels/mainmenu/PlayFirst"));
  press("/Canvas/Panels/mainmenu/PlayFirst");
  EXPECT_EQ(UIHandlerV2::lvlnumber, 1);
  EXPECT_TRUE(shown("/Canvas/Loading"));
  // One reached level is enough to take the shortcut away, once the menu is loaded again.
  store().setInt("levels", 1);
  open();
  EXPECT_FALSE(shownSelf("/Canvas/Panels/mainmenu/PlayFirst"));
}

}  // namespace
