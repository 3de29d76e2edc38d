/*
 * Connects the ad network and analytics to the race controller. onStarted claims Instance, creates
 * the ad objects and starts the analytics check; after that, ad events raise flags which onFrame
 * takes down, turning them into new loads or into reward calls on GameManager. Show calls that
 * find no loaded ad raise the same request flags. The ad objects exist only between onStarted and
 * onDestroyed, so the operations test for null before using them.
 */
#include "ads/AdsManagerNew.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/services/device.h"
#include "race/GameManager.h"

platform::Handle<AdsManagerNew> AdsManagerNew::Instance;

void AdsManagerNew::reflect(platform::TypeBuilder<AdsManagerNew>& t) {
  using A = AdsManagerNew;
  // The atomic flags are exposed as properties through flag and setFlag, which load and store a
  // plain bool; the other members are bound directly.
  t.field("_dependencyStatus", &A::_dependencyStatus)
      .field("isTestAds", &A::isTestAds)
      .field("bannerAdID", &A::bannerAdID)
      .field("bannerAdPosition", &A::bannerAdPosition)
      .field("rectBannerAdID", &A::rectBannerAdID)
      .field("rectBannerAdPosition", &A::rectBannerAdPosition)
      .field("nonVideoInterstitialAdID", &A::nonVideoInterstitialAdID)
      .property("isRequestVideoInterstitialAd", &A::flag<&A::isRequestVideoInterstitialAd>,
                &A::setFlag<&A::isRequestVideoInterstitialAd>)
      .field("videoInterstitialAdID", &A::videoInterstitialAdID)
      .property("isRequestNonVideoInterstitialAd", &A::flag<&A::isRequestNonVideoInterstitialAd>,
                &A::setFlag<&A::isRequestNonVideoInterstitialAd>)
      .field("rewardedAdID", &A::rewardedAdID)
      .property("isRequestRewardedAd", &A::flag<&A::isRequestRewardedAd>,
                &A::setFlag<&A::isRequestRewardedAd>)
      .property("isRewardGranted", &A::flag<&A::isRewardGranted>, &A::setFlag<&A::isRewardGranted>)
      .property("isRewardedVideoCompleted", &A::flag<&A::isRewardedVideoCompleted>,
                &A::setFlag<&A::isRewardedVideoCompleted>)
      .property("isRewardedVideoSkipped", &A::flag<&A::isRewardedVideoSkipped>,
                &A::setFlag<&A::isRewardedVideoSkipped>)
      .op("RequestBanner", &A::RequestBanner)
      .op("ShowBanner", &A::ShowBanner)
      .op("HideBanner", &A::HideBanner)
      .op("RequestRectBanner", &A::RequestRectBanner)
      .op("ShowRectBanner", &A::ShowRectBanner)
      .op("HideRectBanner", &A::HideRectBanner)
      .op("RequestInterstitial_NonVideo", &A::RequestInterstitial_NonVideo)
      .op("RequestInterstitial_Video", &A::RequestInterstitial_Video)
      .op("RequestRewardedAd", &A::RequestRewardedAd)
      .op("ShowNonVideo_Interstitial", &A::ShowNonVideo_Interstitial)
      .op("ShowVideo_Interstitial", &A::ShowVideo_Interstitial)
      .op("ShowRewadedAd", &A::ShowRewadedAd)
      .op("LogEvent", &A::LogEvent)
      .op("OnRewardedVideoComplete", &A::OnRewardedVideoComplete)
      .op("onRewardedVideoSkipped", &A::onRewardedVideoSkipped)
      .op("onRewardedVideoCompleted", &A::onRewardedVideoCompleted);
}

void AdsManagerNew::onCreated() {
  // Until the dependency check answers Available, LogEvent sends nothing.
  _dependencyStatus = platform::DependencyStatus::UnavailableCannotWrite;
}

void AdsManagerNew::onStarted() {
  // A later copy leaves before creating any ads, so it holds no subscriptions and the first
  // instance keeps its own.
  if (Instance) {
    gameObject().world().destroy(gameObject());
    return;
  }
  Instance = this;
  gameObject().world().keepAcrossLoads(gameObject());

  // The flags can be set through reflection, so they are cleared before onFrame could act on a
  // leftover value by loading an ad or granting a reward.
  isRequestVideoInterstitialAd = false;
  isRequestNonVideoInterstitialAd = false;
  isRequestRewardedAd = false;
  isRewardGranted = false;
  isRewardedVideoCompleted = false;
  isRewardedVideoSkipped = false;

  platform::AdNetwork::of(platform::engine()).initialize([] {});
  // Must come before the interstitial request below, which does nothing while its ad object is
  // null.
  createAds();
  isRequestNonVideoInterstitialAd = true;
  startAnalytics();
  RequestInterstitial_NonVideo();
}

void AdsManagerNew::createAds() {
  using platform::AdKind;
  auto& network = platform::AdNetwork::of(platform::engine());
  // Chooses the unit id for each ad: with isTestAds set, the network's test id for that kind
  // replaces the configured one. Both banners therefore get the same test id.
  auto id = [this](AdKind kind, const std::string& own) {
    return isTestAds ? platform::AdNetwork::testUnitId(kind) : own;
  };

  _bannerView = std::make_unique<platform::BannerView>(
      network, id(AdKind::Banner, bannerAdID), platform::AdSize::banner(), bannerAdPosition);
  // The handlers capture a raw this. That holds because this component owns the ad objects and
  // onDestroyed releases them.
  _bannerView->onLoaded([this] { HandleOnAdLoaded(); });
  BannerAdRequest = {};

  const bool android = platform::Device::of(platform::engine()).platformName() == "Android";
  // The rectangle is 220 by 200 on Android and the standard medium rectangle on other platforms.
  const platform::AdSize rect =
      android ? platform::AdSize{220, 200} : platform::AdSize::mediumRectangle();
  _rectBannerView = std::make_unique<platform::BannerView>(
      network, id(AdKind::Banner, rectBannerAdID), rect, rectBannerAdPosition);
  _rectBannerView->onLoaded([this] { HandleOnRectBannerAdLoaded(); });
  RectBannerAdRequest = {};

  _nonVideoInterstitial = std::make_unique<platform::InterstitialAd>(
      network, id(AdKind::Interstitial, nonVideoInterstitialAdID));
  _nonVideoInterstitial->onClosed([this] { AdClosedNonVideo_Interstitial(); });
  NonVideoInterstitialAdRequest = {};

  _videoInterstitial = std::make_unique<platform::InterstitialAd>(
      network, id(AdKind::Interstitial, videoInterstitialAdID));
  _videoInterstitial->onClosed([this] { AdClosedVideo_Interstitial(); });
  VideoInterstitialAdRequest = {};

  // No rewarded ad is loaded at start-up. The first load comes from RequestRewardedAd, or from a
  // ShowRewadedAd that finds nothing ready; after that, each closing asks for the next.
  _rewardedAd = std::make_unique<platform::RewardedAd>(network, id(AdKind::Rewarded, rewardedAdID));
  _rewardedAd->onEarnedReward([this] { HandleUserEarnedReward(); });
  _rewardedAd->onClosed([this] { HandleRewardedAdClosed(); });
  RewardedAdRequest = {};
}

void AdsManagerNew::startAnalytics() {
  // The check answers a frame later: by then this object may be gone.
  platform::Analytics::of(platform::engine())
      .checkAndFixDependenciesAsync(
          [self = platform::Handle<AdsManagerNew>(this)](platform::DependencyStatus status) {
            AdsManagerNew* me = self.get();
            if (!me) return;
            // Stored whatever the answer is, because LogEvent tests it on each call; collection is
            // switched on only for Available.
            me->_dependencyStatus = status;
            if (status == platform::DependencyStatus::Available)
              platform::Analytics::of(platform::engine()).setAnalyticsCollectionEnabled(true);
          });
}

void AdsManagerNew::onFrame() {
  if (Instance.get() != this) return;  // a later copy, about to go
  // exchange reads and clears in one atomic step, so a request raised by the worker thread at the
  // same moment is either taken now or left for the next frame, never lost. Several requests
  // raised between two frames become one load.
  if (isRequestVideoInterstitialAd.exchange(false))
    if (_videoInterstitial) _videoInterstitial->load(VideoInterstitialAdRequest);
  if (isRequestNonVideoInterstitialAd.exchange(false))
    if (_nonVideoInterstitial) _nonVideoInterstitial->load(NonVideoInterstitialAdRequest);
  if (isRequestRewardedAd.exchange(false))
    if (_rewardedAd) _rewardedAd->load(RewardedAdRequest);
  // Rewards are handed out here and not in the ad handlers, so GameManager is touched from the
  // main thread only.
  if (isRewardGranted.exchange(false)) OnRewardedVideoComplete();
  if (isRewardedVideoSkipped.exchange(false)) onRewardedVideoSkipped();
}

void AdsManagerNew::onDestroyed() {
  // Unsubscribes from the network before the flags the handlers write go away.
  _bannerView.reset();
  _rectBannerView.reset();
  _nonVideoInterstitial.reset();
  _videoInterstitial.reset();
  _rewardedAd.reset();
}

// ---- operations -------------------------------------------------------------------------------

void AdsManagerNew::RequestBanner() {
  // The view is null before onStarted, in a later copy and after onDestroyed; the call then does
  // nothing.
  if (_bannerView) _bannerView->load(BannerAdRequest);
}

void AdsManagerNew::ShowBanner() {
  if (_bannerView) _bannerView->show();
}

void AdsManagerNew::HideBanner() {
  if (_bannerView) _bannerView->hide();
}

void AdsManagerNew::RequestRectBanner() {
  if (!_rectBannerView) return;
  _rectBannerView->load(RectBannerAdRequest);
  // Hiding after the load keeps the rectangle off screen until ShowRectBanner is called.
  // RequestBanner has no such step.
  _rectBannerView->hide();
}

void AdsManagerNew::ShowRectBanner() {
  if (_rectBannerView) _rectBannerView->show();
}

void AdsManagerNew::HideRectBanner() {
  if (_rectBannerView) _rectBannerView->hide();
}

void AdsManagerNew::RequestInterstitial_NonVideo() {
  if (_nonVideoInterstitial) _nonVideoInterstitial->load(NonVideoInterstitialAdRequest);
}

void AdsManagerNew::RequestInterstitial_Video() {
  if (_videoInterstitial) _videoInterstitial->load(VideoInterstitialAdRequest);
}

void AdsManagerNew::RequestRewardedAd() {
  if (_rewardedAd) _rewardedAd->load(RewardedAdRequest);
}

void AdsManagerNew::ShowNonVideo_Interstitial() {
  // When nothing is loaded, this only queues a load for onFrame. The ad is not shown once it
  // arrives; the caller has to ask again. The two show methods below work the same way.
  if (isNonVideo_InterstitialLoaded())
    _nonVideoInterstitial->show();
  else
    isRequestNonVideoInterstitialAd = true;
}

void AdsManagerNew::ShowVideo_Interstitial() {
  if (isVideo_InterstitialLoaded())
    _videoInterstitial->show();
  else
    isRequestVideoInterstitialAd = true;
}

void AdsManagerNew::ShowRewadedAd() {
  if (IsRewardedVideoLoaded())
    _rewardedAd->show();
  else
    isRequestRewardedAd = true;
}

bool AdsManagerNew::isNonVideo_InterstitialLoaded() const {
  return _nonVideoInterstitial && _nonVideoInterstitial->isLoaded();
}

bool AdsManagerNew::isVideo_InterstitialLoaded() const {
  return _videoInterstitial && _videoInterstitial->isLoaded();
}

bool AdsManagerNew::IsRewardedVideoLoaded() const {
  return _rewardedAd && _rewardedAd->isLoaded();
}

void AdsManagerNew::LogEvent(std::string _logevent) {
  // Events logged before the check has answered, or after it failed, are dropped and not queued.
  if (_dependencyStatus == platform::DependencyStatus::Available)
    platform::Analytics::of(platform::engine()).logEvent(_logevent);
}

// ---- ad network events ------------------------------------------------------------------------

void AdsManagerNew::HandleOnAdLoaded() {}

void AdsManagerNew::HandleOnRectBannerAdLoaded() {}

void AdsManagerNew::AdClosedNonVideo_Interstitial() {
  // Asks for a replacement as soon as the ad closes, through the flag because this runs on the
  // network's thread; onFrame does the load.
  isRequestNonVideoInterstitialAd = true;
}

void AdsManagerNew::AdClosedVideo_Interstitial() {
  isRequestVideoInterstitialAd = true;
}

void AdsManagerNew::HandleUserEarnedReward() {
  // Only notes that the reward was earned. Nothing is granted until the ad closes, so the earned
  // event has to arrive before the closed one.
  isRewardedVideoCompleted = true;
}

void AdsManagerNew::HandleRewardedAdClosed() {
  isRequestRewardedAd = true;
  // The reward belongs to this video only.
  if (isRewardedVideoCompleted.exchange(false))
    isRewardGranted = true;
  else
    isRewardedVideoSkipped = true;
}

// ---- reward routing ---------------------------------------------------------------------------

void AdsManagerNew::OnRewardedVideoComplete() {
  GameManager* gm = GameManager::instance.get();
  // onFrame has already cleared the flag, so without a GameManager the reward is dropped, not kept
  // for later.
  if (!gm) return;
  // isskip and isfuel record what the video was watched for. Each is cleared after its call so
  // that a later reward does not repeat it; if both are set, one video pays for both.
  if (gm->isskip) {
    gm->SkipcurrentLevel();
    gm->isskip = false;
  }
  if (gm->isfuel) {
    gm->GiveFuel();
    gm->isfuel = false;
  }
}

void AdsManagerNew::onRewardedVideoSkipped() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  // Closes the fuel panel without giving fuel, and clears isfuel so that a later video's reward is
  // not spent on this request.
  if (gm->isfuel) {
    gm->closefuelpanel();
    gm->isfuel = false;
  }
}

// onFrame does not call this one; it gives the same result as OnRewardedVideoComplete under a
// second reflected name.
void AdsManagerNew::onRewardedVideoCompleted() {
  OnRewardedVideoComplete();
}
