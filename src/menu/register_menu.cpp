/*
 * Hands the component classes of the menus and ad placements to the shared TypeRegistry in a
 * single call.
 */
#include "menu/register_menu.h"

#include "ads/AdScreen.h"
#include "ads/AdsManager.h"
#include "ads/PromotionAdCalling.h"
#include "ads/PushNotification.h"
#include "ads/loadalert2.h"
#include "ads/loadalert3.h"
#include "ads/loadalert4.h"
#include "ads/test.h"
#include "menu/CangeEnvironment.h"
#include "menu/LevelSelection.h"
#include "menu/ModificationData.h"
#include "menu/PlayFirstlvl.h"
#include "menu/PlayerMainMenu.h"
#include "menu/Playername.h"
#include "menu/PositiondisplayLC.h"
#include "menu/PositiondisplayLf.h"
#include "menu/Purchaseable.h"
#include "menu/StartLoading.h"
#include "menu/Turntable.h"
#include "menu/UIManager.h"
#include "menu/handleRateus.h"
#include "menu/loadalert.h"
#include "menu/unlockAlert.h"
#include "platform/core/reflection.h"

namespace game {

// Each type is passed as a template argument, so its class must be declared here. A new component
// in this group therefore needs two edits: its header among the includes and its own add line
// below. Nothing is returned; the registry instance holds the result.
void registerMenuTypes() {
  auto& r = platform::TypeRegistry::instance();
  r.add<ModificationData>();
  r.add<Purchaseable>();
  r.add<unlockAlert>();
  r.add<LevelSelection>();
  r.add<PlayFirstlvl>();
  r.add<PositiondisplayLC>();
  r.add<PositiondisplayLf>();
  r.add<StartLoading>();
  r.add<Playername>();
  r.add<handleRateus>();
  r.add<UIManager>();
  r.add<PlayerMainMenu>();
  r.add<loadalert>();
  r.add<CangeEnvironment>();
  r.add<Turntable>();
  r.add<loadalert2>();
  r.add<loadalert3>();
  r.add<loadalert4>();
  r.add<PromotionAdCalling>();
  r.add<PushNotification>();
  r.add<test>();
  r.add<AdsManager>();
  r.add<AdScreen>();
}

}  // namespace game
