#include "race/CheckpointPicked1.h"

#include "bike/BikeControl.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"
#include "standings/SpeedAjustment.h"

namespace {
// A rider's controller sits on the rider's bike, the nearest object up from the collider that
// carries one: in a race the riders are grouped under one object, which is the top of the
// hierarchy.
void limitRider(platform::Collider& collider, float limit) {
  if (auto* bike = collider.gameObject().getComponentInParent<BikeControl>())
    bike->bikeSetting.LimitForwardSpeed = limit;
}
}  // namespace

void CheckpointPicked1::reflect(platform::TypeBuilder<CheckpointPicked1>&) {}

void CheckpointPicked1::onTriggerEnter(platform::Collider& other) {
  if (other.compareTag(tags::Aicollider)) limitRider(other, 87);
}

void CheckpointPicked1::onTriggerExit(platform::Collider& other) {
  if (other.compareTag(tags::pcollider)) {
    GameManager* gm = GameManager::instance.get();
    platform::GameObject* player = gm ? gm->PlayerBike.get() : nullptr;
    if (auto* bike = player ? player->getComponent<BikeControl>() : nullptr)
      bike->bikeSetting.LimitForwardSpeed = 200;
    SpeedAjustment::followplayerspeed = true;
  }
  if (other.compareTag(tags::Aicollider)) limitRider(other, 100);
}
