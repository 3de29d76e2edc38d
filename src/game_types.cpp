#include "game_types.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "bike/BikeSwitch.h"
#include "bike/CameraAnimator.h"
#include "bike/RearLookAt.h"
#include "bike/SmoothFollow.h"
#include "menu/PreferanceManager.h"
#include "menu/UIHandlerV2.h"
#include "platform/register_types.h"
#include "race/CameraTargetMovement.h"
#include "race/GOAnimation.h"
#include "race/GameManager.h"
#include "race/Instruction.h"
#include "race/IntroCameraAnimation.h"
#include "shared/BrakeZone.h"
#include "shared/WaypointContainer.h"
#include "standings/BikeAIController.h"
#include "standings/PositionManager.h"
#include "standings/Positiondisplay.h"
#include "standings/PostionSprite.h"
#include "standings/SpeedAjustment.h"

namespace game {

void registerAllTypes() {
  platform::registerPlatformTypes();
  auto& r = platform::TypeRegistry::instance();
  r.add<PreferanceManager>();
  r.add<BikeControl>();
  r.add<BikeCamera>();
  r.add<SmoothFollow>();
  r.add<CameraAnimator>();
  r.add<RearLookAt>();
  r.add<BikeSwitch>();
  r.add<GameManager>();
  r.add<PositionManager>();
  r.add<Positiondisplay>();
  r.add<UIHandlerV2>();
  r.add<WaypointContainer>();
  r.add<BrakeZone>();
  r.add<BikeAIController>();
  r.add<SpeedAjustment>();
  r.add<PostionSprite>();
  r.add<Instruction>();
  r.add<IntroCameraAnimation>();
  r.add<GOAnimation>();
  r.add<CameraTargetMovement>();
}

}  // namespace game
