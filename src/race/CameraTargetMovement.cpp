/*
 * Eases the object towards one of three reference points, shifted sideways against the player's
 * steering. onStarted looks up the player's controller once; onFrame then refreshes the offset
 * first and places the object second, so the placement uses this frame's steering. The race and
 * brake flags choose the reference point.
 */
#include "race/CameraTargetMovement.h"

#include "bike/BikeControl.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

void CameraTargetMovement::reflect(platform::TypeBuilder<CameraTargetMovement>& t) {
  using C = CameraTargetMovement;
  t.field("race", &C::race)
      .field("brake", &C::brake)
      .field("refPositionOnRace", &C::refPositionOnRace)
      .field("defaultPositionOnIdle", &C::defaultPositionOnIdle)
      .field("refCamPositionOnBrake", &C::refCamPositionOnBrake)
      .field("lerpSpeed", &C::lerpSpeed)
      .field("diff", &C::diff)
      .field("bikeScript", &C::bikeScript);
}

void CameraTargetMovement::onStarted() {
  platform::GameObject* player = gameObject().world().findWithTag(tags::Player);
  BikeControl* control = player ? player->getComponent<BikeControl>() : nullptr;
  bikeScript = control;
}

void CameraTargetMovement::onFrame() {
  platform::Transform* parent = transform().parent();
  BikeControl* own = parent ? parent->gameObject().getComponent<BikeControl>() : nullptr;
  BikeControl* player = bikeScript.get();
  // Speed is read from the bike this object hangs under, steering from the tagged player. If
  // either is absent, the offset keeps its last value.
  if (own && player && own->speed > kMinSteerSpeed) {
    if (GameManager::istilt) {
      diff = {-player->steerAmount, 0, 0};
    } else {
      // At 0.02 s per frame this covers 0.16 of the gap; the clamp stops a frame longer than 0.125
      // s from overshooting.
      const float t = platform::mathf::clamp01(kButtonEase * platform::gameTime().deltaTime());
      diff = platform::lerp(diff, platform::Vec3{-player->steer, 0, 0}, t);
    }
  }

  platform::Transform& self = transform();
  if (race && !brake) {
    if (platform::GameObject* ref = refPositionOnRace.get())
      self.setLocalPosition(platform::lerp(self.localPosition(),
                                           ref->transform().localPosition() + diff,
                                           platform::mathf::clamp01(lerpSpeed)));
    return;
  }
  // With both flags set, neither special case applies and the idle point is used, in world
  // coordinates.
  const ObjectRef& pick = brake && !race ? refCamPositionOnBrake : defaultPositionOnIdle;
  if (platform::GameObject* ref = pick.get())
    self.setPosition(platform::lerp(self.position(), ref->transform().position() + diff,
                                    platform::mathf::clamp01(lerpSpeed)));
}
