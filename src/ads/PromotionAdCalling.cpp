/*
 * Rotates promotion banners on real time. The routine begun in onStarted runs a Round about every
 * 2.5 seconds; Round draws an index into temp, and ButtonAdsCalling switches from the banner at
 * LastSaved to the one at temp.
 */
#include "ads/PromotionAdCalling.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/links.h"

void PromotionAdCalling::reflect(platform::TypeBuilder<PromotionAdCalling>& t) {
  using P = PromotionAdCalling;
  t.field("temp", &P::temp)
      .field("LastSaved", &P::LastSaved)
      .field("PromotionlBanners", &P::PromotionlBanners)
      .op("CallingMethod", &P::CallingMethod)
      .op("ButtonAdsCalling", &P::ButtonAdsCalling)
      .op("Round", &P::Round);
}

void PromotionAdCalling::onStarted() {
  startRoutine(Rotation());
}

platform::Routine PromotionAdCalling::Rotation() {
  // Each pass is one round; looping here is the routine started anew.
  for (;;) {
    co_await platform::WaitRealSeconds{0.01f};
    Round();
    co_await platform::WaitRealSeconds{2.5f};
  }
}

void PromotionAdCalling::Round() {
  const int count = static_cast<int>(PromotionlBanners.size());
  // With no banners there is no index to draw.
  if (count == 0) return;
  auto draw = [count] { return platform::random().range(0, count); };
  temp = draw();
  if (temp == LastSaved)
    temp = draw();
  else
    ButtonAdsCalling();
}

void PromotionAdCalling::ButtonAdsCalling() {
  // temp and LastSaved are reflected fields and may lie outside the list; such an index gives null
  // and is skipped.
  auto banner = [this](int i) -> platform::GameObject* {
    return i >= 0 && static_cast<size_t>(i) < PromotionlBanners.size()
               ? PromotionlBanners[static_cast<size_t>(i)].get()
               : nullptr;
  };
  // The old banner goes off before the new one goes on, so when both indices are equal the banner
  // ends up active.
  if (platform::GameObject* o = banner(LastSaved)) o->setActive(false);
  LastSaved = temp;
  if (platform::GameObject* o = banner(temp)) o->setActive(true);
}

void PromotionAdCalling::CallingMethod(std::string url) {
  platform::Links::of(platform::engine()).open(url);
}
