#pragma once
// The ads test panel: a jump to the next scene and buttons that only log or do nothing.

#include "platform/core/component.h"

class test : public platform::Component {
  KESTROVA_COMPONENT(test)
 public:
  static void reflect(platform::TypeBuilder<test>& t);
  platform::Handle<platform::GameObject> remoteobje;

  // Loads the scene after the current one in build order.
  void LoadNative();
  void Remoteconfigurationbtn();
  void HandleMediationTestSuiteDismissed();
  void bannerShow() {}
  void bannerhide() {}
  void interstitialshow() {}
  void rewardedVideo() {}
  void ShowMediationTestSuite() {}
};
