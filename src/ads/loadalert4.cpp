/*
 * Being shown schedules closeloading, which hides the object even when there is no ads manager.
 */
#include "ads/loadalert4.h"

#include "ads/AdsManagerNew.h"
#include "platform/core/game_object.h"

void loadalert4::onShown() {
  counter = 0;
  invoke("closeloading", 2.0f);
}

void loadalert4::closeloading() {
  if (AdsManagerNew* ads = AdsManagerNew::Instance.get()) ads->ShowRectBanner();
  gameObject().setActive(false);
}
