/*
 * Shows the place and stage number when the failure panel appears. The reward path mirrors the
 * victory panel's, but has its own lvlcash and is not started by onShown.
 */
#include "menu/PositiondisplayLf.h"

#include "menu/PositiondisplayLC.h"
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
  // These two levels are settled before the shared table is asked, which would give 4000 and 5000
  // instead.
  if (L == 3) return 5000;
  if (L == 7) return 4000;
  return PositiondisplayLC::reward(L, p, extracash, previous);
}

void PositiondisplayLf::onCreated() {
  instance = this;
}

void PositiondisplayLf::onShown() {
  // Only the display is refreshed here, so showing the panel pays nothing.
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
