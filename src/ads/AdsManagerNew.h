#pragma once
// The one long-lived ad service: wraps the (simulated) ad network and the analytics service for
// the whole game. Kept across scene loads; reached through Instance. Events from the ad network
// arrive on its worker thread and only flip atomic flags, consumed by onFrame on the main thread.

#include <atomic>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/services/ad_network.h"
#include "platform/services/analytics.h"

class AdsManagerNew : public platform::Component {
  KESTROVA_COMPONENT(AdsManagerNew)
 public:
  static void reflect(platform::TypeBuilder<AdsManagerNew>& t);

  platform::DependencyStatus _dependencyStatus = platform::DependencyStatus::UnavailableCannotWrite;
  bool isTestAds = false;
  std::string bannerAdID;
  std::unique_ptr<platform::BannerView> _bannerView;
  platform::AdPosition bannerAdPosition = platform::AdPosition::Bottom;
  platform::AdRequest BannerAdRequest;
  std::string rectBannerAdID;
  std::unique_ptr<platform::BannerView> _rectBannerView;
  platform::AdPosition rectBannerAdPosition = platform::AdPosition::Center;
  platform::AdRequest RectBannerAdRequest;
  std::string nonVideoInterstitialAdID;
  std::unique_ptr<platform::InterstitialAd> _videoInterstitial;
  platform::AdRequest VideoInterstitialAdRequest;
  std::atomic<bool> isRequestVideoInterstitialAd{false};
  std::string videoInterstitialAdID;
  std::unique_ptr<platform::InterstitialAd> _nonVideoInterstitial;
  platform::AdRequest NonVideoInterstitialAdRequest;
  std::atomic<bool> isRequestNonVideoInterstitialAd{false};
  std::string rewardedAdID;
  std::unique_ptr<platform::RewardedAd> _rewardedAd;
  platform::AdRequest RewardedAdRequest;
  std::atomic<bool> isRequestRewardedAd{false};
  std::atomic<bool> isRewardGranted{false};
  std::atomic<bool> isRewardedVideoCompleted{false};
  std::atomic<bool> isRewardedVideoSkipped{false};

  static platform::Handle<AdsManagerNew> Instance;

  void onCreated() override;
  void onStarted() override;
  void onFrame() override;
  void onDestroyed() override;

  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void RequestRectBanner();
  void ShowRectBanner();
  void HideRectBanner();
  void RequestInterstitial_NonVideo();
  void RequestInterstitial_Video();
  void RequestRewardedAd();
  void ShowNonVideo_Interstitial();
  void ShowVideo_Interstitial();
  void ShowRewadedAd();
  bool isNonVideo_InterstitialLoaded() const;
  bool isVideo_InterstitialLoaded() const;
  bool IsRewardedVideoLoaded() const;
  void LogEvent(std::string _logevent);

  // Ad network events; they run on the network's thread and only touch the atomic flags.
  void HandleOnAdLoaded();
  void HandleOnRectBannerAdLoaded();
  void AdClosedNonVideo_Interstitial();
  void AdClosedVideo_Interstitial();
  void HandleUserEarnedReward();
  void HandleRewardedAdClosed();

  // Reward routing on the race controller, from the per-frame step.
  void OnRewardedVideoComplete();
  void onRewardedVideoSkipped();
  void onRewardedVideoCompleted();

 private:
  void createAds();
  void startAnalytics();
  // The flags as reflected fields, so scenarios can read them.
  template <std::atomic<bool> AdsManagerNew::*F>
  bool flag() const {
    return (this->*F).load();
  }
  template <std::atomic<bool> AdsManagerNew::*F>
  void setFlag(bool v) {
    (this->*F).store(v);
  }
};
