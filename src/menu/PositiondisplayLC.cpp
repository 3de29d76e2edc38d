/*
 * Shows the place and pays the victory reward when the panel appears. reward is a pure table;
 * Assignlevelcash feeds it the race's static values and passes the result on to be shown and paid.
 */
#include "menu/PositiondisplayLC.h"

#include "menu/RacePlace.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"

platform::Handle<PositiondisplayLC> PositiondisplayLC::instance;
int PositiondisplayLC::lvlcash = 0;

void PositiondisplayLC::reflect(platform::TypeBuilder<PositiondisplayLC>& t) {
  using P = PositiondisplayLC;
  t.staticField("lvlcash", &P::lvlcash)
      .field("positionimagearray", &P::positionimagearray)
      .field("Yourpositonobj", &P::Yourpositonobj)
      .field("Stageno", &P::Stageno)
      .field("rewardtext", &P::rewardtext)
      .op("GivePosition", &P::GivePosition)
      .op("Assignlevelcash", &P::Assignlevelcash)
      .op("activatedisplayimage", &P::activatedisplayimage);
}

int PositiondisplayLC::reward(int L, int p, int extracash, int previous) {
  switch (L) {
    case 1:
      // Only the first three places have an amount here; from place 4 on the previous reward
      // stands.
      return p == 1 ? 3000 : p == 2 ? 2000 : p == 3 ? 1000 : previous;
    case 2:
      return 4500;
    case 3:
      return 4000;
    case 4:
      return 5000;
    case 5:
      return extracash;
    case 6:
      return 4000;
    case 7:
    case 8:
      return 5000;
    case 9:
      return 4000;
    case 10:
      // Collected cash comes on top of a fixed sum: 200 collected gives 3700.
      return extracash + 3500;
    default:
      return previous;
  }
}

void PositiondisplayLC::onCreated() {
  instance = this;
}

void PositiondisplayLC::onShown() {
  GivePosition();
  Assignlevelcash();
}

void PositiondisplayLC::GivePosition() {
  race_place::show(Yourpositonobj.get(), Stageno.get());
}

void PositiondisplayLC::Assignlevelcash() {
  // The old lvlcash goes in as previous, so a level outside the table repeats the last reward.
  lvlcash =
      reward(UIHandlerV2::lvlnumber, race_place::playerPosition(), GameManager::Extracash, lvlcash);
  race_place::pay(rewardtext.get(), lvlcash);
}
