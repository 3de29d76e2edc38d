/*
 * Being shown schedules closeloading, which hides the object even when there is no ads manager.
 */
#include "ads/loadalert2.h"

#include "ads/AdsManagerNew.h"
#include "platform/core/game_object.h"

void loadalert2::onShown() {
  counter = 0;
  invoke("closeloading", 2.0f);
}

void loadalert2::closeloading() {
  if (AdsManagerNew* ads = AdsManagerNew::Instance.get()) ads->ShowRectBanner();
  gameObject().setActive(false);
}
