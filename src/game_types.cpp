/*
 * Fills the type registry with the component classes that content can name. Control runs straight
 * through one function: the platform's types first, then the game's own classes one by one, then
 * the menu's remaining types through their own function. The registry is a single shared instance,
 * so the three steps add up to one set. The long include list is there because each add names a
 * concrete class, which has to be declared here.
 */
#include "game_types.h"

#include "ads/AdsManagerNew.h"
#include "bike/AnimatorHashes.h"
#include "bike/BikeAnimation.h"
#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "bike/BikeSwitch.h"
#include "bike/Blimp.h"
#include "bike/CameraAnimator.h"
#include "bike/CutoffModifier.h"
#include "bike/Dissolver.h"
#include "bike/EdgePlaneControl.h"
#include "bike/GatelingGun.h"
#include "bike/IKController.h"
#include "bike/Inputs.h"
#include "bike/LightDotMover.h"
#include "bike/PlayerController.h"
#include "bike/PoliceLights.h"
#include "bike/ProgressbarExample.h"
#include "bike/RearLookAt.h"
#include "bike/Rotation.h"
#include "bike/Skidmarks.h"
#include "bike/SmoothFollow.h"
#include "bike/WheelSkidmarks.h"
#include "menu/PreferanceManager.h"
#include "menu/UIHandlerV2.h"
#include "menu/register_menu.h"
#include "platform/register_types.h"
#include "race/Activation.h"
#include "race/Bikespick.h"
#include "race/BoostPicker.h"
#include "race/Boostdeactivator.h"
#include "race/CameraTargetMovement.h"
#include "race/CashPicking.h"
#include "race/Chacemissed.h"
#include "race/CheckpointPicked.h"
#include "race/CheckpointPicked1.h"
#include "race/Coinspicking.h"
#include "race/Deactivate.h"
#include "race/Deactivate1.h"
#include "race/Deactivate2.h"
#include "race/DisableEffect.h"
#include "race/FuelManager.h"
#include "race/GOAnimation.h"
#include "race/GameManager.h"
#include "race/Instruction.h"
#include "race/IntroCameraAnimation.h"
#include "race/RespawnPoint.h"
#include "race/fuelpick.h"
#include "race/skipbuttondeactivation.h"
#include "shared/BrakeZone.h"
#include "shared/WaypointContainer.h"
#include "standings/BikeAIController.h"
#include "standings/KnockOutRound.h"
#include "standings/PositionManager.h"
#include "standings/Positiondisplay.h"
#include "standings/PostionSprite.h"
#include "standings/SpeedAjustment.h"

namespace game {

// A component class becomes known only through a registration, so a new one needs its include and
// an add line here, or a line in one of the functions called from here. Run this before loading
// content that names these types.
void registerAllTypes() {
  platform::registerPlatformTypes();
  auto& r = platform::TypeRegistry::instance();
  // This class and UIHandlerV2 come from the menu headers but are added here, so look in both
  // places before registering a menu type.
  r.add<PreferanceManager>();
  r.add<AdsManagerNew>();
  r.add<BikeControl>();
  r.add<WheelSkidmarks>();
  r.add<Skidmarks>();
  r.add<PoliceLights>();
  r.add<Blimp>();
  r.add<CutoffModifier>();
  r.add<Dissolver>();
  r.add<EdgePlaneControl>();
  r.add<GatelingGun>();
  r.add<LightDotMover>();
  r.add<ProgressbarExample>();
  r.add<Rotation>();
  r.add<BikeCamera>();
  r.add<SmoothFollow>();
  r.add<CameraAnimator>();
  r.add<RearLookAt>();
  r.add<BikeSwitch>();
  r.add<BikeAnimation>();
  r.add<Inputs>();
  r.add<AnimatorHashes>();
  r.add<PlayerController>();
  r.add<IKController>();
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
  // Classes whose names differ only by a digit, such as CheckpointPicked and CheckpointPicked1 or
  // the three Deactivate classes, are separate types, and each needs its own line.
  r.add<CheckpointPicked>();
  r.add<CheckpointPicked1>();
  r.add<RespawnPoint>();
  r.add<DisableEffect>();
  r.add<Chacemissed>();
  r.add<Deactivate>();
  r.add<Deactivate1>();
  r.add<Deactivate2>();
  r.add<KnockOutRound>();
  r.add<Activation>();
  r.add<skipbuttondeactivation>();
  r.add<BoostPicker>();
  r.add<Boostdeactivator>();
  r.add<Coinspicking>();
  r.add<CashPicking>();
  r.add<Bikespick>();
  r.add<FuelManager>();
  r.add<fuelpick>();
  // Adds the menu's other component types, which keeps their headers out of this file.
  registerMenuTypes();
}

}  // namespace game
