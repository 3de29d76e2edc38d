/*
 * Cancels the boost for as long as its object is shown, then switches the object off after four
 * seconds. Every frame it clears the flag that all boost pickups share, releases the bike's shift
 * and hides both boost displays, so a pickup touched during that time gives no lasting boost.
 */
#include "race/Boostdeactivator.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "platform/core/game_object.h"
#include "race/BoostPicker.h"
#include "race/GameManager.h"

namespace {
constexpr float kShownSeconds = 4;

void hide(const GameManager::ObjectRef& o) {
  if (platform::GameObject* g = o.get()) g->setActive(false);
}
}  // namespace

void Boostdeactivator::reflect(platform::TypeBuilder<Boostdeactivator>& t) {
  t.op("destroyit", &Boostdeactivator::destroyit);
}

void Boostdeactivator::onShown() {
  invoke("destroyit", kShownSeconds);
}

void Boostdeactivator::destroyit() {
  gameObject().setActive(false);
}

void Boostdeactivator::onFrame() {
  GameManager* gm = GameManager::instance.get();
  if (gm) hide(gm->Boostobj);
  BoostPicker::isboost = false;
  // No boost pickup may have started yet, or its camera may be gone.
  BoostPicker* picker = BoostPicker::instance.get();
  BikeCamera* cam = picker ? picker->bikeCamera.get() : nullptr;
  if (BikeControl* bike = cam ? cam->bikeScript.get() : nullptr) bike->shift = false;
  if (gm) hide(gm->uiboosteffect);
}
