/*
 * Walks the menu around the garage and the levels: panels, the quit dialog, rating, settings, the
 * name prompt and the start scene that leads here. Most of these tests set stored values, open the
 * menu, act through its buttons or its handler and then compare the visible objects with the
 * store. Tables reuse one engine and one store for all their rows, so a row has to overwrite or
 * erase what the row before it left behind.
 */
#include "menu/Playername.h"
#include "menu/StartLoading.h"
#include "menu_fixture.h"
#include "platform/services/links.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/toggle.h"

namespace {

using Shell = MenuScene;

// The order is a contract: the position of a name is the uICounter value of its panel, from 0 for
// the quit dialog to 3 for the levels.
const char* const kPanelNames[] = {"QuitDialog", "mainmenu", "Garage", "LevelSelection"};

// Which panel shows, and whether the cross button does.
void expectPanel(Shell& t, int shownPanel, bool cross) {
  // The loop covers the other three panels too, so two panels open at once would fail.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(t.shownSelf(std::string("/Canvas/Panels/") + kPanelNames[i]), i == shownPanel)
        << kPanelNames[i];
  EXPECT_EQ(t.menu->uICounter, shownPanel);
  EXPECT_EQ(t.shownSelf("/Canvas/Cross"), cross);
}

TEST_F(Shell, TheBackKeyInEveryState) {
  struct Case {
    const char* what;
    int startPanel;  // reached with the panels' buttons from the main menu
    bool popUp;      // the not-enough-cash pop-up is open (garage)
    int panelAfter;
    bool crossAfter;
  };
  // Back moves one panel down, with two exceptions: panel 0 returns to panel 1, and an open pop-up
  // uses up the press, so the garage stays.
  const Case cases[] = {
      {"main menu opens the quit dialog", 1, false, 0, true},
      {"the quit dialog goes back to the main menu", 0, false, 1, true},
      {"garage back to the main menu", 2, false, 1, true},
      {"level selection back to the garage", 3, false, 2, false},
      {"a pop-up only closes", 2, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    // The quit dialog has no forward path to it and is reached by pressing back on the main menu.
    if (c.startPanel == 0) back();
    // The menu opens on panel 1, so panel 3 takes two presses and panels 0 and 1 take none.
    for (int i = 1; i < c.startPanel; ++i) menu->NextButton();
    if (c.popUp) {
      // The store holds no cash, so buying bike 5 fails and opens the pop-up.
      menu->SwapItemBybuttons(5);
      menu->Buy();
      ASSERT_TRUE(menu->popUpUIEnabled);
    }
    back();
    expectPanel(*this, c.panelAfter, c.crossAfter);
    EXPECT_FALSE(menu->popUpUIEnabled);
    EXPECT_FALSE(shown("/Canvas/PopUps/NoCashBike"));
  }
}

TEST_F(Shell, CrossAndNoLeaveAndEnterTheQuitDialogAndYesQuits) {
  open();
  press("/Canvas/Cross");
  expectPanel(*this, 0, true);
  press("/Canvas/Panels/QuitDialog/Box/No");
  expectPanel(*this, 1, true);
  press("/Canvas/Panels/mainmenu/Play");
  expectPanel(*this, 2, false);
  EXPECT_FALSE(engine.quitRequested());
  // The handler is called directly because the dialog is closed by now, and press() refuses a
  // hidden button.
  menu->QuitYes();
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(Shell, TheMenuOpensWhereTheLastRaceLeftIt) {
  struct Case {
    const char* what;
    int levelcompleted, levelskiped, unlockNextBike, bikes;
    int panel;
  };
  // A victory or a skip leads to the levels. After a victory, either a bike that is due or a
  // collected pickup sends the player to the garage instead.
  const Case cases[] = {
      {"no race", 0, 0, 0, 0, 1},
      {"a victory", 1, 0, 0, 0, 3},
      {"a victory with a bike due", 1, 0, 1, 0, 2},
      {"a victory with the pickup collected", 1, 0, 0, 1, 2},
      {"a skip", 0, 1, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All four values are written for each row, so that none carries over from the row before.
    store().setInt("levelcompleted", c.levelcompleted);
    store().setInt("levelskiped", c.levelskiped);
    store().setInt("UnlockNextBike", c.unlockNextBike);
    store().setInt("Bikes", c.bikes);
    open();
    EXPECT_EQ(menu->uICounter, c.panel);
    EXPECT_TRUE(shownSelf(std::string("/Canvas/Panels/") + kPanelNames[c.panel]));
    // Opening the menu uses up both race results, so the next opening does not repeat the jump.
    EXPECT_EQ(store().getInt("levelcompleted"), 0);
    EXPECT_EQ(store().getInt("levelskiped"), 0);
  }
}

TEST_F(Shell, RatingWithStars) {
  struct Case {
    const char* button;
    float fill;
    bool thankYou, rate;
  };
  // Each star fills a fifth of the image. Three stars, 0.6, still get the thank-you, and from
  // four, 0.8, the rate button takes its place.
  const Case cases[] = {{"star1", 0.2f, true, false},
                        {"star2", 0.4f, true, false},
                        {"star3", 0.6f, true, false},
                        {"star4", 0.8f, false, true},
                        {"star5", 1.0f, false, true}};
  open();
  const std::string q = "/Canvas/RateUs/Box/Question";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    menu->t_rateus(c.button);
    EXPECT_FLOAT_EQ(find(q + "/Stars")->getComponent<platform::Image>()->fillAmount, c.fill);
    EXPECT_EQ(shownSelf(q + "/ThankYou"), c.thankYou);
    EXPECT_EQ(shownSelf(q + "/Rate"), c.rate);
  }
  // An unknown name must change nothing, so the button that star5 brought up is still there.
  menu->t_rateus("star9");
  EXPECT_TRUE(shownSelf(q + "/Rate"));
  menu->t_rateus("rateus");
  EXPECT_EQ(platform::Links::of(engine).opened().back(), menu->rateusLink);
  EXPECT_TRUE(shownSelf(q));
  // The question stays for about a second after the link opens; 61 frames at 60 a second is just
  // past it.
  engine.runFrames(61);
  EXPECT_FALSE(shownSelf(q));
  EXPECT_TRUE(shownSelf("/Canvas/RateUs/Box/Thanks"));
  // The button's own flag is off as well, not just hidden along with the question around it.
  EXPECT_FALSE(shownSelf(q + "/Rate"));
}

TEST_F(Shell, SteeringAndSoundSettings) {
  // A stored 2 means muted and 3 means sound on, and the toggle writes the same two values back.
  store().setInt("Sound", 2);
  open();
  EXPECT_TRUE(platform::AudioListener::paused);
  auto* toggle = find("/Canvas/Panels/mainmenu/Sound")->getComponent<platform::Toggle>();
  EXPECT_FALSE(toggle->isOn);
  EXPECT_EQ(text("/Canvas/Settings/Box/ControlMode"), "BUTTONS");
  menu->TiltControl();
  EXPECT_EQ(store().getInt("control"), 1);
  EXPECT_EQ(text("/Canvas/Settings/Box/ControlMode"), "TILT");
  menu->ButtonsControl();
  EXPECT_EQ(store().getInt("control"), 0);
  toggle->click();
  EXPECT_EQ(store().getInt("Sound"), 3);
  EXPECT_FALSE(platform::AudioListener::paused);
  toggle->click();
  EXPECT_EQ(store().getInt("Sound"), 2);
  EXPECT_TRUE(platform::AudioListener::paused);
  // 0 and 1 leave the sound as it is.
  for (int sound : {0, 1}) {
    // The last click left the static pause set, so it is cleared before the menu opens; otherwise
    // the check would see the old state.
    platform::AudioListener::setPaused(false);
    store().setInt("Sound", sound);
    open();
    EXPECT_FALSE(platform::AudioListener::paused) << sound;
  }
}

TEST_F(Shell, TheNamePromptIsAskedOnce) {
  struct Case {
    const char* typed;
    bool save;
    const char* stored;
  };
  // An empty name and a closed prompt both store Player01. In the last row the typed Ann is
  // dropped because it was never saved.
  const Case cases[] = {{"", true, "Player01"}, {"Ann", true, "Ann"}, {"Ann", false, "Player01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // This also removes the PNENTERED value from SetUp, without which the prompt would not show,
    // and the name stored by the row before.
    store().eraseAll();
    open();
    ASSERT_TRUE(shown("/Canvas/PlayerName"));
    find("/Canvas/PlayerName/Box/Input")->getComponent<platform::InputField>()->setText(c.typed);
    press(c.save ? "/Canvas/PlayerName/Box/Save" : "/Canvas/PlayerName/Box/Close");
    EXPECT_EQ(store().getString("playername"), c.stored);
    EXPECT_EQ(store().getInt("PNENTERED"), 1);
    EXPECT_FALSE(shown("/Canvas/PlayerName"));
    // The second opening has only the stored value to go by, which shows that the answer was kept.
    open();
    EXPECT_FALSE(shown("/Canvas/PlayerName"));
  }
}

TEST_F(Shell, TutorialHintsShowUntilTheTutorialIsDone) {
  open();
  EXPECT_TRUE(shown("/Canvas/Panels/mainmenu/TutorialHint"));
  EXPECT_FALSE(shown("/Canvas/Panels/mainmenu/PlayFlare"));
  store().setInt("tutorial", 1);
  open();
  EXPECT_FALSE(shown("/Canvas/Panels/mainmenu/TutorialHint"));
  EXPECT_TRUE(shown("/Canvas/Panels/mainmenu/PlayFlare"));
}

// These runs load the Start scene themselves and never call open(), so the menu pointer stays null
// here.
class StartFlow : public MenuScene {};

// When the start scene shows the consent, the interstitial and the menu, in game seconds.
TEST_F(StartFlow, FirstAndLaterStarts) {
  struct Case {
    const char* what;
    int accepted;
    double consentAt;  // < 0: never
    double menuAt;     // after the start, or after accepting on a first start
  };
  // A later start takes 8 seconds in one stretch. A first start stops at 2 for the consent and
  // needs 6 more after it is accepted. Any stored value other than 1 has to count as not accepted,
  // which the 5 stands for.
  const Case cases[] = {{"first start", 0, 2.0, 6.0},
                        {"later start", 1, -1, 8.0},
                        {"a damaged consent asks again", 5, 2.0, 6.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store().setInt("accepted", c.accepted);
    engine.scenes().loadScene("Start");
    engine.frame();
    const double start = engine.time().time();
    // Belongs to the start scene, so it is used only in the branch where that scene is still
    // loaded.
    auto* consent = find("/StartLoading/PrivacyPolicy");
    // Ends when the consent stops the clock, when the scene changes or after 9 seconds. The last
    // limit keeps a broken start from looping forever.
    while (engine.time().timeScale() > 0 && engine.time().time() - start < 9 &&
           engine.scenes().currentName() == "Start")
      engine.frame();
    if (c.consentAt >= 0) {
      ASSERT_TRUE(consent->activeSelf());
      EXPECT_NEAR(engine.time().time() - start, c.consentAt, 0.05);
      // Waiting does not get past the consent: after 120 frames the start scene is still there,
      // and only Accept() moves on.
      engine.runFrames(120);
      EXPECT_EQ(engine.scenes().currentName(), "Start");
      find("/StartLoading")->getComponent<StartLoading>()->Accept();
      EXPECT_EQ(store().getInt("accepted"), 1);
    }
    // Read after the consent is accepted, as the first start is timed from that moment. A later
    // start has already reached the menu and is timed from its beginning.
    const double from = engine.time().time();
    while (engine.scenes().currentName() == "Start" && engine.time().time() - from < 10)
      engine.frame();
    EXPECT_EQ(engine.scenes().currentName(), "MainMenu");
    EXPECT_NEAR(engine.time().time() - (c.consentAt >= 0 ? from : start), c.menuAt, 0.05);
  }
}

}  // namespace
