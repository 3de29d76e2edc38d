/*
 * Exercises the bike shop of the menu: browsing, buying, locks, and bikes granted after a won
 * race. Each test fills the store first, then opens the menu, which reads it; later steps go
 * through the menu's own methods or button presses. Ownership is the text "Purchased" under the
 * bike's name, with the cash and the last selected bike stored beside it. Results are read from
 * both the store and the screen, as the two have to agree.
 */
#include "menu_fixture.h"

namespace {

using Garage = MenuScene;

// The order matters: a name's position is the value of shopCounter, the index for bike() and the
// order in which grants are given. The names are also store keys and object names on the
// turntable.
const char* const kNames[] = {"starter-1", "kawasaki-1", "suzuki-1",
                              "Aprilia-2", "kawasaki-2", "suzuki-2"};

TEST_F(Garage, OpensOnTheStoredBikeAndWrapsBothWays) {
  store().setInt("LastSelectedObject", 3);
  store().setString("Aprilia-2", "Purchased");
  open();
  EXPECT_EQ(menu->shopCounter, 3);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(shownSelf(std::string("/Showroom/Turntable/") + kNames[i]), i == 3) << i;
  struct Step {
    const char* direction;
    int shown;
  };
  // Right from 5 goes to 0 and Left from 0 goes to 5. "Up" is not a direction the shop knows, so
  // it stays on 4.
  const Step steps[] = {{"Right", 4}, {"Right", 5}, {"Right", 0}, {"Left", 5},
                        {"Left", 4},  {"Up", 4},    {"Left", 3}};
  for (const Step& s : steps) {
    menu->ShopItems_Navigation(s.direction);
    EXPECT_EQ(menu->shopCounter, s.shown) << s.direction;
    EXPECT_EQ(menu->selectedItem.get(), bike(s.shown)) << s.direction;
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(bike(i)->gameObject().activeSelf(), i == s.shown) << s.direction << " bike " << i;
  }
}

// Browsing to an unowned bike leaves LastSelectedObject at 0, so a bike that was only looked at is
// not the one restored later.
TEST_F(Garage, BrowsingStoresOnlyOwnedBikesAndShowsPricesOfOthers) {
  open();
  press("/Canvas/Panels/mainmenu/Play");
  menu->ShopItems_Navigation("Right");
  EXPECT_EQ(text("/Canvas/Panels/Garage/PriceBG/Price"), "6000$");
  EXPECT_TRUE(shown("/Canvas/Panels/Garage/Buy"));
  EXPECT_TRUE(shown("/Canvas/Panels/Garage/PriceBG"));
  EXPECT_EQ(store().getInt("LastSelectedObject"), 0);
  // Written while the menu is open: the next step has to ask the store again, not rely on what was
  // owned at opening.
  store().setString("suzuki-1", "Purchased");
  menu->ShopItems_Navigation("Right");
  EXPECT_EQ(store().getInt("LastSelectedObject"), 2);
  EXPECT_FALSE(shown("/Canvas/Panels/Garage/Buy"));
  EXPECT_FALSE(shown("/Canvas/Panels/Garage/PriceBG"));
}

// The price is 6000, so 6000 leaves 0 and 10000 leaves 4000, while 5999 changes nothing and opens
// the pop-up. A purchase also selects the bike and removes its lock.
TEST_F(Garage, BuyingNeedsAtLeastThePrice) {
  struct Case {
    const char* what;
    int cash;
    bool alreadyOwned;
    bool bought;
    int cashAfter;
    bool popUp;
  };
  const Case cases[] = {
      {"exact cash", 6000, false, true, 0, false},
      {"one short", 5999, false, false, 5999, true},
      {"plenty", 10000, false, true, 4000, false},
      {"none", 0, false, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's purchase and selection before the menu is opened again.
    store().eraseAll();
    store().setInt("PlayerCash", c.cash);
    open();
    press("/Canvas/Panels/mainmenu/Play");
    menu->SwapItemBybuttons(1);
    menu->Buy();
    EXPECT_EQ(store().getString("kawasaki-1") == "Purchased", c.bought);
    EXPECT_EQ(store().getInt("PlayerCash"), c.cashAfter);
    EXPECT_EQ(shown("/Canvas/PopUps/NoCashBike"), c.popUp);
    EXPECT_EQ(store().getInt("LastSelectedObject"), c.bought ? 1 : 0);
    if (c.bought) {
      EXPECT_EQ(text("/Canvas/Cash"), "$" + std::to_string(c.cashAfter));
    }
    EXPECT_EQ(shown("/Canvas/Panels/Garage/Slots/Lock1"), !c.bought);
  }
}

// No cash is stored, so either purchase falls short. Stepping closes the pop-up at once, but the
// arrows follow on the next frame, hence the frames before they are checked.
TEST_F(Garage, ThePopUpClosesWhenSteppingAndOpensAgainAtTheNextShortBuy) {
  open();
  press("/Canvas/Panels/mainmenu/Play");
  menu->SwapItemBybuttons(2);
  menu->Buy();
  ASSERT_TRUE(shown("/Canvas/PopUps/NoCashBike"));
  engine.frame();
  EXPECT_FALSE(shown("/Canvas/Panels/Garage/Left"));
  EXPECT_FALSE(shown("/Canvas/Panels/Garage/Right"));
  menu->ShopItems_Navigation("Right");
  EXPECT_FALSE(shown("/Canvas/PopUps/NoCashBike"));
  EXPECT_FALSE(menu->popUpUIEnabled);
  engine.frame();
  EXPECT_TRUE(shown("/Canvas/Panels/Garage/Left"));
  menu->Buy();
  EXPECT_TRUE(shown("/Canvas/PopUps/NoCashBike"));
}

// Selecting an owned bike hides Buy and leaves the 50000 untouched.
TEST_F(Garage, AnOwnedBikeCostsNothingAgain) {
  store().setString("kawasaki-1", "Purchased");
  store().setInt("PlayerCash", 50000);
  open();
  press("/Canvas/Panels/mainmenu/Play");
  menu->SwapItemBybuttons(1);
  EXPECT_FALSE(shown("/Canvas/Panels/Garage/Buy"));
  EXPECT_EQ(store().getInt("PlayerCash"), 50000);
}

TEST_F(Garage, AfterTheStoreIsErasedOnlyTheStarterIsOwned) {
  store().setString("kawasaki-1", "Purchased");
  store().setInt("PlayerCash", 700);
  store().eraseAll();
  // Opening the menu writes the starter's ownership back, so an empty store still leaves one bike
  // to ride.
  open();
  EXPECT_EQ(store().getString("starter-1"), "Purchased");
  EXPECT_EQ(store().getString("kawasaki-1"), "");
  EXPECT_EQ(text("/Canvas/Cash"), "$0");
  EXPECT_FALSE(shown("/Canvas/Panels/Garage/Slots/Lock0"));
  EXPECT_TRUE(shownSelf("/Canvas/Panels/Garage/Slots/Lock1"));
}

// The menu's reaction to a race won with bikes due: which bikes are owned afterwards and which
// alert shows.
TEST_F(Garage, GrantsAfterAVictory) {
  // The three numbers are stored before the menu opens. ownedAfter lists just the newly given
  // bikes, in kNames order, skipping those already owned.
  struct Case {
    const char* what;
    std::vector<const char*> ownedBefore;
    int unlockNextBike, bikes, lvlsixbikes;
    std::vector<const char*> ownedAfter;  // given by the grant
    bool oneAlert, twoAlert;
  };
  // UnlockNextBike at 1 gives one bike; with it at 0 and both counters at 1, up to two are given.
  // The alert follows the kind of grant, not the number given: with one bike left the two-bike
  // alert still shows, and with none left the single one does.
  const Case cases[] = {
      {"level 3", {}, 1, 0, 0, {"kawasaki-1"}, true, false},
      {"level 3 again", {"kawasaki-1"}, 1, 0, 0, {"suzuki-1"}, true, false},
      {"level 6 without the pickup", {"kawasaki-1"}, 1, 0, 0, {"suzuki-1"}, true, false},
      {"level 6 with the pickup", {"kawasaki-1"}, 0, 1, 1, {"suzuki-1", "Aprilia-2"}, false, true},
      {"two bikes, one left",
       {"kawasaki-1", "suzuki-1", "Aprilia-2", "kawasaki-2"},
       0,
       1,
       1,
       {"suzuki-2"},
       false,
       true},
      {"level 9", {"kawasaki-1", "suzuki-1", "Aprilia-2"}, 1, 2, 2, {"kawasaki-2"}, true, false},
      {"level 9, every bike owned",
       {"kawasaki-1", "suzuki-1", "Aprilia-2", "kawasaki-2", "suzuki-2"},
       1,
       2,
       2,
       {},
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store().eraseAll();
    store().setInt("accepted", 1);
    store().setInt("PNENTERED", 1);
    for (const char* n : c.ownedBefore) store().setString(n, "Purchased");
    store().setInt("levelcompleted", 1);
    store().setInt("UnlockNextBike", c.unlockNextBike);
    store().setInt("Bikes", c.bikes);
    store().setInt("lvlsixbikes", c.lvlsixbikes);
    open();
    for (const char* n : c.ownedAfter) EXPECT_EQ(store().getString(n), "Purchased") << n;
    int owned = 0;
    for (const char* n : kNames) owned += store().getString(n) == "Purchased";
    // The 1 is the starter. For "level 6 with the pickup" that makes 1 + 1 + 2 = 4, so a bike
    // given beyond the expected ones fails here.
    EXPECT_EQ(owned, static_cast<int>(1 + c.ownedBefore.size() + c.ownedAfter.size()));
    EXPECT_EQ(shownSelf("/AlertCanvas/BikeUnlocked"), c.oneAlert);
    EXPECT_EQ(shownSelf("/AlertCanvas/TwoBikesUnlocked"), c.twoAlert);
    EXPECT_EQ(menu->uICounter, 2);
    // Looks at the panel's own flag, because the canvas above it is off while the alert is up.
    EXPECT_TRUE(shownSelf("/Canvas/Panels/Garage"));
    EXPECT_FALSE(shownSelf("/Canvas"));
    EXPECT_TRUE(shownSelf("/ParticleCamera"));
    // Both flags are used up by the grant; left set, they would give another bike at the next
    // opening.
    EXPECT_EQ(store().getInt("UnlockNextBike"), 0);
    EXPECT_EQ(store().getInt("levelcompleted"), 0);
    if (c.twoAlert) {
      // Both counters move from 1 to 2, and at 2 they grant no second pair, as the level 9 cases
      // show.
      EXPECT_EQ(store().getInt("Bikes"), 2);
      EXPECT_EQ(store().getInt("lvlsixbikes"), 2);
    }
    // The garage keeps showing the bike it showed; grants never take cash.
    EXPECT_EQ(menu->shopCounter, 0);
    EXPECT_TRUE(bike(0)->gameObject().activeSelf());
    EXPECT_EQ(store().getInt("PlayerCash"), 0);
  }
}

// Showing the alert switched the canvas off and the particle camera on; closing it has to undo
// both.
TEST_F(Garage, ClosingTheAlertBringsTheMenuBack) {
  store().setInt("levelcompleted", 1);
  store().setInt("UnlockNextBike", 1);
  open();
  press("/AlertCanvas/BikeUnlocked/Close");
  EXPECT_TRUE(shown("/Canvas"));
  EXPECT_TRUE(shown("/Main Camera"));
  EXPECT_FALSE(shownSelf("/ParticleCamera"));
  EXPECT_FALSE(shownSelf("/AlertCanvas/BikeUnlocked"));
  EXPECT_TRUE(shown("/AlertCanvas/AlertLoading"));
}

// The price is changed after opening, so the locks are worked out again by hand. Lock4, whose
// price is unchanged, shows that the update does not simply clear them.
TEST_F(Garage, AFreeBikeNeverShowsItsLock) {
  open();
  bike(3)->item_Price = 0;
  menu->UpdateLockImages();
  EXPECT_FALSE(shownSelf("/Canvas/Panels/Garage/Slots/Lock3"));
  EXPECT_TRUE(shownSelf("/Canvas/Panels/Garage/Slots/Lock4"));
}

}  // namespace
