/*
 * Checks what the pickups change when the player's bike takes them, and that other colliders
 * change nothing. Each test lays its pickups, runs a frame so they can start, and then delivers
 * the contact. Results are read from the static cash total, the race controller's objects and
 * sounds, and the settings store. The aliases of PickupScene only group the tests under their own
 * names; the scene is the same.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pickup_fixture.h"
#include "platform/store/settings_store.h"
#include "race/Bikespick.h"
#include "race/CashPicking.h"
#include "race/Coinspicking.h"
#include "race/fuelpick.h"
#include "shared/SettingsKeys.h"

namespace {

using platform::GameObject;

using CashPickups = PickupScene;

// A coin is worth 20 and a cash pickup 100, so five coins and one cash give 5 * 20 + 100 = 200.
TEST_F(CashPickups, CoinsAndCashAddToTheExtraCashShownInTheRace) {
  struct Case {
    int coins, cash, extra;
  } cases[] = {{1, 0, 20}, {0, 1, 100}, {5, 1, 200}, {3, 2, 260}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coins << " coins, " << c.cash << " cash");
    // All rows share one scene, so the total is reset and the sounds are compared with their
    // counts at the start of the row.
    GameManager::Extracash = 0;
    const int coinSounds = gm->Coinspicksound->playCount();
    const int cashSounds = gm->CashPickSound->playCount();
    std::vector<platform::Component*> taken;
    for (int i = 0; i < c.coins; ++i) taken.push_back(&pickup<Coinspicking>("Coin"));
    for (int i = 0; i < c.cash; ++i) taken.push_back(&pickup<CashPicking>("Cash"));
    frames();
    for (platform::Component* p : taken) {
      enter(*p);
      EXPECT_FALSE(p->gameObject().activeSelf());
      // Checked after each pickup, so a text refreshed only at the end would fail.
      EXPECT_EQ(gm->Extracashtext->text, std::to_string(GameManager::Extracash));
    }
    EXPECT_EQ(GameManager::Extracash, c.extra);
    EXPECT_EQ(gm->Extracashtext->text, std::to_string(c.extra));
    EXPECT_EQ(gm->Coinspicksound->playCount() - coinSounds, c.coins);
    EXPECT_EQ(gm->CashPickSound->playCount() - cashSounds, c.cash);
  }
}

TEST_F(CashPickups, ACoinOnTheTrackIsTakenByRidingThroughIt) {
  Coinspicking& coin = pickup<Coinspicking>("Coin");
  frames();
  // Puts the bike's collider inside the coin's cube; the next frame has to report the contact, as
  // enter() is not used here.
  bikeObject->transform().setPosition({0, 0, 0});
  frames();
  EXPECT_EQ(GameManager::Extracash, 20);
  EXPECT_FALSE(coin.gameObject().activeSelf());
}

// Every pickup on the track ignores colliders that are not the player's bike's.
TEST_F(PickupScene, PickupsIgnoreEveryColliderButThePlayersBike) {
  // With 1 stored the bike pickup would hide itself at the start, and the checks below would fail.
  platform::settings().setInt(keys::Bikes, 0);
  auto& fuelGauge = engine.world().createObject("Fuel").addComponent<platform::Slider>();
  fuelGauge.setMaxValue(30);
  // Starts at 10 of 30, so fuel taken by mistake would show as a higher value.
  fuelGauge.setValue(10);
  FuelManager& fuel = engine.world().createObject("FuelManager").addComponent<FuelManager>();
  fuel.Fuelslider = &fuelGauge;
  std::vector<platform::Component*> pickups = {
      &pickup<Coinspicking>("Coin"), &pickup<CashPicking>("Cash"), &pickup<Bikespick>("Bike"),
      &pickup<fuelpick>("Can"), &pickup<BoostPicker>("Boost")};
  frames();
  // "Player" is in the list because the tag that counts is the collider's "pcollider", not a
  // general player tag.
  for (const char* tag : {"Aicollider", "Player", "Untagged"}) {
    GameObject& other = otherCollider(tag);
    for (platform::Component* p : pickups) {
      SCOPED_TRACE(testing::Message() << tag << " into " << p->gameObject().name());
      enter(*p, other);
      // Gives an effect delayed to the next update the chance to show before the checks.
      frames();
      EXPECT_TRUE(p->gameObject().activeSelf());
      EXPECT_FALSE(p->gameObject().destroyPending());
    }
  }
  EXPECT_EQ(GameManager::Extracash, 0);
  EXPECT_EQ(platform::settings().getInt(keys::Bikes), 0);
  EXPECT_FALSE(shown(gm->BikesunlockAlert));
  EXPECT_FALSE(BoostPicker::isboost);
  EXPECT_FLOAT_EQ(fuelGauge.value(), 10);
  for (auto* s : {gm->Coinspicksound.get(), gm->CashPickSound.get(), gm->Boostpicksound.get(),
                  gm->fuelpicksound.get()})
    EXPECT_EQ(s->playCount(), 0) << s->gameObject().name();
}

using BikePickup = PickupScene;

// A stored 1 hides the pickup at the start. A stored 2 leaves it collectable with its alert and
// sound, yet the value stays 2, so 1 is written only over 0.
TEST_F(BikePickup, StoresTheFlagOnlyWhenNotCollectedBefore) {
  struct Case {
    int stored;
    bool shownAtStart;
    int storedAfter;
  } cases[] = {{0, true, 1}, {1, false, 1}, {2, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    platform::settings().setInt(keys::Bikes, c.stored);
    // The row before may have shown these two, and they must be hidden for this row to prove
    // anything.
    gm->BikesunlockAlert->setActive(false);
    gm->CameraParticles->setActive(false);
    const int sounds = gm->Boostpicksound->playCount();
    Bikespick& bikes = pickup<Bikespick>("Bikes");
    frames();
    EXPECT_EQ(bikes.gameObject().activeSelf(), c.shownAtStart);
    if (c.shownAtStart) {
      enter(bikes);
      EXPECT_FALSE(bikes.gameObject().activeSelf());
      EXPECT_TRUE(shown(gm->BikesunlockAlert));
      EXPECT_TRUE(shown(gm->CameraParticles));
      EXPECT_EQ(gm->Boostpicksound->playCount(), sounds + 1);
    } else {
      EXPECT_FALSE(shown(gm->BikesunlockAlert));
    }
    EXPECT_EQ(platform::settings().getInt(keys::Bikes), c.storedAfter);
  }
}

TEST_F(BikePickup, AFreshStoreCountsAsNotCollected) {
  // Guards the premise: with a value left in the store, this would not test the missing key.
  ASSERT_FALSE(platform::settings().hasKey(keys::Bikes));
  Bikespick& bikes = pickup<Bikespick>("Bikes");
  frames();
  ASSERT_TRUE(bikes.gameObject().activeSelf());
  enter(bikes);
  EXPECT_EQ(platform::settings().getInt(keys::Bikes), 1);
}

}  // namespace
