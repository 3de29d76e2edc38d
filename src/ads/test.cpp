/*
 * Registers the panel's field and operations by name and implements the ones with an effect: a
 * scene jump and two log lines.
 */
#include "ads/test.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

void test::reflect(platform::TypeBuilder<test>& t) {
  t.field("remoteobje", &test::remoteobje)
      .op("LoadNative", &test::LoadNative)
      .op("Remoteconfigurationbtn", &test::Remoteconfigurationbtn)
      .op("HandleMediationTestSuiteDismissed", &test::HandleMediationTestSuiteDismissed)
      .op("bannerShow", &test::bannerShow)
      .op("bannerhide", &test::bannerhide)
      .op("interstitialshow", &test::interstitialshow)
      .op("rewardedVideo", &test::rewardedVideo)
      .op("ShowMediationTestSuite", &test::ShowMediationTestSuite);
}

void test::LoadNative() {
  auto& scenes = platform::engine().scenes();
  // The last scene has none after it.
  const int next = scenes.currentIndex() + 1;
  // With 5 scenes, index 3 loads scene 4, while index 4 gives 5, which is not below 5, so nothing
  // loads.
  if (next < static_cast<int>(scenes.buildList().size())) scenes.loadScene(next);
}

void test::Remoteconfigurationbtn() {
  platform::log::info("clicked");
}

void test::HandleMediationTestSuiteDismissed() {
  platform::log::info("HandleMediationTestSuiteDismissed event received");
}
