/*
 * Being shown schedules showint and asks for the banner; without an ads manager both requests are
 * skipped.
 */
#include "ads/loadalert3.h"

#include "ads/AdsManagerNew.h"

void loadalert3::onShown() {
  invoke("showint", 1.0f);
  if (AdsManagerNew* ads = AdsManagerNew::Instance.get()) ads->ShowRectBanner();
  counter = 0;
}

void loadalert3::showint() {
  if (AdsManagerNew* ads = AdsManagerNew::Instance.get()) ads->ShowVideo_Interstitial();
}
