/*
 * Draws the state of the ad network by polling it every frame instead of listening for its events.
 * onFrame first copies the two banners held by AdsManagerNew onto their placeholders, then
 * compares the ad now showing with the one seen last frame to know when to restart the clock. The
 * elapsed time decides the close button, the countdown and the reward. Close only tells the
 * network; the page goes away when a later onFrame finds nothing showing.
 */
#include "ads/AdScreen.h"

#include <cmath>

#include "ads/AdsManagerNew.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/ad_network.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

bool AdScreen::playsThrough = false;

namespace {

// Calls setActive only on a real change, since this runs every frame; an empty handle is skipped.
void show(const AdScreen::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.get(); g && g->activeSelf() != on) g->setActive(on);
}

// Anchors and pivot at the screen's edge or corner the position names.
void place(platform::GameObject* o, const platform::BannerView& ad) {
  auto* rt = o ? o->getComponent<platform::RectTransform>() : nullptr;
  if (!rt) return;
  // Starts at the centre, so a case sets just the axes that differ: Top keeps x at 0.5 and raises
  // y to 1.
  float x = 0.5f, y = 0.5f;
  switch (ad.position()) {
    case platform::AdPosition::Top:
      y = 1;
      break;
    case platform::AdPosition::Bottom:
      y = 0;
      break;
    case platform::AdPosition::TopLeft:
      x = 0;
      y = 1;
      break;
    case platform::AdPosition::TopRight:
      x = 1;
      y = 1;
      break;
    case platform::AdPosition::BottomLeft:
      x = 0;
      y = 0;
      break;
    case platform::AdPosition::BottomRight:
      x = 1;
      y = 0;
      break;
    case platform::AdPosition::Center:
      break;
  }
  // Sharing one point keeps the ad flush with the edge: for BottomRight, {1, 0}, its own bottom
  // right corner lies on the screen's.
  rt->anchorMin = rt->anchorMax = rt->pivot = {x, y, 0};
  rt->anchoredPosition = {};
  rt->sizeDelta = {static_cast<float>(ad.size().width), static_cast<float>(ad.size().height), 0};
}

void mirrorBanner(const AdScreen::ObjectRef& placeholder, const platform::BannerView* ad) {
  const bool up = ad && ad->isVisible() && ad->isLoaded();
  // Placed before it is shown, so it never turns active at an old position or size.
  if (up) place(placeholder.get(), *ad);
  show(placeholder, up);
}

}  // namespace

void AdScreen::reflect(platform::TypeBuilder<AdScreen>& t) {
  using A = AdScreen;
  t.staticField("playsThrough", &A::playsThrough)
      .field("banner", &A::banner)
      .field("rectBanner", &A::rectBanner)
      .field("interstitial", &A::interstitial)
      .field("interstitialClose", &A::interstitialClose)
      .field("rewarded", &A::rewarded)
      .field("rewardedSkip", &A::rewardedSkip)
      .field("rewardedDone", &A::rewardedDone)
      .field("rewardedCountdown", &A::rewardedCountdown)
      .field("closeDelay", &A::closeDelay)
      .field("videoLength", &A::videoLength)
      .op("Close", &A::Close);
}

int AdScreen::secondsLeft(double elapsed) const {
  const double left = static_cast<double>(videoLength) - elapsed;
  // Rounds up, so a 15 s video reads 15 at the start and 1 at 14.2 s. The 1e-9 absorbs
  // floating-point error: 3.0000000001 s left gives 3, not 4.
  return left > 0 ? static_cast<int>(std::ceil(left - 1e-9)) : 0;
}

void AdScreen::onFrame() {
  platform::Engine& engine = platform::engine();
  AdsManagerNew* ads = AdsManagerNew::Instance.get();
  mirrorBanner(banner, ads ? ads->_bannerView.get() : nullptr);
  mirrorBanner(rectBanner, ads ? ads->_rectBannerView.get() : nullptr);

  auto& network = platform::AdNetwork::of(engine);
  const platform::FullScreenAd* now = network.showing();
  const double t = engine.time().realtimeSinceStartup();
  // A change to no ad counts too, so an ad shown again after a frame without one starts with a
  // fresh clock and no reward.
  if (now != showing_) {
    showing_ = now;
    openedAt_ = t;
    earned_ = false;
  }
  const bool isRewarded = now && now->kind() == platform::AdKind::Rewarded;
  show(interstitial, now && !isRewarded);
  show(rewarded, isRewarded);
  if (!now) return;
  const double elapsed = t - openedAt_;
  if (!isRewarded) {
    show(interstitialClose, elapsed >= closeDelay);
    return;
  }
  const int left = secondsLeft(elapsed);
  // Once earnReward succeeds, earned_ stops further calls for this showing; while it returns
  // false, it is tried again next frame.
  if (left == 0 && playsThrough && !earned_) earned_ = network.earnReward();
  if (platform::Text* text = rewardedCountdown.get())
    text->text = left > 0 ? std::to_string(left) : std::string();
  show(rewardedSkip, true);
  show(rewardedDone, earned_);
}

void AdScreen::Close() {
  platform::AdNetwork::of(platform::engine()).closeShowing();
}
