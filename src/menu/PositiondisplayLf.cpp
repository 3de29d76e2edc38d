#include "menu/PositiondisplayLf.h"

#include "menu/RacePlace.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"

platform::Handle<PositiondisplayLf> PositiondisplayLf::instance;
int PositiondisplayLf::lvlcash = 0;

void PositiondisplayLf::reflect(platform::TypeBuilder<PositiondisplayLf>& t) {
  using P = PositiondisplayLf;
  t.staticField("lvlcash", &P::lvlcash)
      .field("Yourpositonobj", &P::Yourpositonobj)
      .field("Stageno", &P::Stageno)
      .field("rewardtext", &P::rewardtext)
      .op("GivePosition", &P::GivePosition)
      .op("Assignlevelcash", &P::Assignlevelcash)
      .op("activatedisplayimage", &P::activatedisplayimage);
}

int PositiondisplayLf::reward(int L, int p, int extracash, int previous) {
  switch (L) {
    case 1:
      return p == 1 ? 3000 : p == 2 ? 2000 : p == 3 ? 1000 : previous;
    case 2:
      return 4500;
    case 3:
      return 5000;
    case 4:
      return 5000;
    case 5:
      return extracash;
    case 6:
      return 4000;
    case 7:
      return 4000;
    case 8:
      return 5000;
    case 9:
      return 4000;
    case 10:
      return extracash + 3500;
    default:
      return previous;
  }
}

void PositiondisplayLf::onCreated() {
  instance = this;
}

void PositiondisplayLf::onShown() {
  GivePosition();
}

void PositiondisplayLf::GivePosition() {
  race_place::show(Yourpositonobj.get(), Stageno.get());
}

void PositiondisplayLf::Assignlevelcash() {
  lvlcash =
      reward(UIHandlerV2::lvlnumber, race_place::playerPosition(), GameManager::Extracash, lvlcash);
  race_place::pay(rewardtext.get(), lvlcash);
}
