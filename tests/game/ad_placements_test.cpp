/*
 * Puts a banner rotation, a loading overlay, the share and toast services and the ad pages into a
 * running engine, then compares what is active or recorded. The first group builds small scenes by
 * hand and either calls a component directly or lets frames pass. The second loads the Start scene
 * from the content folder and takes the ad service from AdsManagerNew::Instance. An ad there needs
 * its loading frames before the show call, and one more frame before its page is looked up.
 */
#include <gtest/gtest.h>

#include "ads/AdScreen.h"
#include "ads/PromotionAdCalling.h"
#include "ads/ShowToast.h"
#include "ads/SocialNetworks.h"
#include "ads/loadalert2.h"
#include "ads/loadalert3.h"
#include "content/register_content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/share.h"
#include "platform/services/toast.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace {

using platform::GameObject;

// Banners under one rotation component; returns it after `rounds` rounds.
struct Rotation {
  // The raw pointers below refer to objects in this engine's world, so they are valid only while
  // the Rotation lives.
  platform::Engine engine{platform::EngineOptions{7, {}}};
  PromotionAdCalling* promo = nullptr;
  std::vector<GameObject*> banners;
  explicit Rotation(int count) {
    auto& w = engine.world();
    GameObject& holder = w.createObject("Promotion");
    auto& p = holder.addComponent<PromotionAdCalling>();
    for (int i = 0; i < count; ++i) {
      GameObject& b = w.createObject("Banner" + std::to_string(i), &holder);
      // Exactly one banner is active before the first round, and its index matches the LastSaved
      // of 0 that the tests count from.
      b.setActive(i == 0);
      banners.push_back(&b);
      p.PromotionlBanners.push_back(b.handle());
    }
    promo = &p;
  }
  int shownCount() const {
    int n = 0;
    for (GameObject* b : banners) n += b->activeSelf();
    return n;
  }
};

TEST(Promotion, WithOneBannerTheRotationNeverSwitches) {
  Rotation r(1);
  for (int i = 0; i < 200; ++i) r.promo->Round();
  EXPECT_EQ(r.promo->LastSaved, 0);
  EXPECT_TRUE(r.banners[0]->activeSelf());
}

TEST(Promotion, WithTwoBannersItSwitchesOnAboutHalfTheRounds) {
  Rotation r(2);
  int switches = 0;
  for (int i = 0; i < 1000; ++i) {
    const int before = r.promo->LastSaved;
    r.promo->Round();
    // A round may pick the banner already shown, so a switch is counted only when the index
    // changed.
    switches += r.promo->LastSaved != before;
    ASSERT_EQ(r.shownCount(), 1);
    ASSERT_TRUE(r.banners[static_cast<size_t>(r.promo->LastSaved)]->activeSelf());
  }
  // An even chance over 1000 rounds gives 500 switches with a standard deviation of about 16, so
  // the limits lie five deviations out on either side.
  EXPECT_GT(switches, 420);
  EXPECT_LT(switches, 580);
}

TEST(Promotion, TheRoundsRunOnRealTimeWhileTheGameIsPaused) {
  Rotation r(2);
  // A scale of zero stops game time but not the frames; the last check confirms that game time
  // stayed at 0 while the rounds went on.
  r.engine.time().setTimeScale(0);
  int switches = 0, last = 0;
  // 60 s of real time: 24 rounds of 2.51 s.
  for (int i = 0; i < 3600; ++i) {
    r.engine.frame();
    switches += r.promo->LastSaved != last;
    last = r.promo->LastSaved;
  }
  // Half of about 24 rounds is 12 switches, so the accepted 4 to 23 leave wide room for chance.
  EXPECT_GT(switches, 3);
  EXPECT_LT(switches, 24);
  EXPECT_EQ(r.engine.time().time(), 0);
}

TEST(Overlays, ALoadingOverlayWaitsForGameTime) {
  platform::Engine engine;
  GameObject& o = engine.world().createObject("Loading");
  o.setActive(false);
  auto& overlay = o.addComponent<loadalert2>();
  // A stale count, so that the 0 expected after activation can only come from the overlay
  // resetting itself.
  overlay.counter = 9;
  engine.time().setTimeScale(0);
  o.setActive(true);
  EXPECT_EQ(overlay.counter, 0);
  engine.runFrames(600);
  EXPECT_TRUE(o.activeSelf());
  engine.time().setTimeScale(1);
  // At 60 frames a second 119 frames are just short of two seconds and the next three pass them.
  // The 600 frames run at scale zero must not have counted.
  engine.runFrames(119);
  EXPECT_TRUE(o.activeSelf());
  engine.runFrames(3);
  EXPECT_FALSE(o.activeSelf());
}

TEST(DeviceServices, TheShareSendsTheTitleALineFeedAndTheLink) {
  platform::Engine engine;
  SocialNetworks::ShareURL("Kestrova", "https://kestrova.example/store/kestrova");
  const auto& shared = platform::Share::of(engine).shared();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0], std::string("Kestrova\nhttps://kestrova.example/store/kestrova"));
  // The line feed is put in even when both parts are empty.
  EXPECT_EQ(SocialNetworks::shareText("", ""), "\n");
}

TEST(DeviceServices, TheToastKeepsItsText) {
  platform::Engine engine;
  ShowToast::showToastMessage("Copied to the clipboard");
  EXPECT_EQ(ShowToast::toastString, "Copied to the clipboard");
  ASSERT_EQ(platform::Toast::of(engine).shown().size(), 1u);
  EXPECT_EQ(platform::Toast::of(engine).shown()[0], "Copied to the clipboard");
}

TEST(AdScreenTest, TheCountdownShowsWholeSecondsLeft) {
  AdScreen screen;
  screen.videoLength = 15;
  struct Case {
    double elapsed;
    int left;
  };
  // The remainder is rounded up and stops at zero: 15 - 0.01 = 14.99 still shows 15, 15 - 14.5 =
  // 0.5 shows 1, and 99 seconds into a 15 second video shows 0, not -84.
  const Case cases[] = {{0, 15}, {0.01, 15}, {0.99, 15}, {1.0, 14}, {14.5, 1}, {15, 0}, {99, 0}};
  for (const Case& c : cases) EXPECT_EQ(screen.secondsLeft(c.elapsed), c.left) << c.elapsed;
}

}  // namespace

#include "ads/AdsManagerNew.h"
#include "content/build_list.h"
#include "content/scene_loader.h"
#include "platform/services/ad_network.h"
#include "platform/store/settings_store.h"

namespace {

// The start scene's ad service with its pages on screen.
class AdPages : public ::testing::Test {
 protected:
  // Types are registered before the loader is used, and the build list is set before a scene is
  // loaded by name. If the ASSERT fails here, the test body does not run.
  void SetUp() override {
    content::registerAll();
    auto loader = std::make_shared<content::SceneLoader>(KESTROVA_SOURCE_DIR "/content");
    engine.scenes().setBuildList(content::loadBuildList(loader));
    engine.scenes().loadScene("Start");
    engine.frame();
    engine.frame();
    ads = AdsManagerNew::Instance.get();
    ASSERT_NE(ads, nullptr);
  }
  // The flag is static and outlives the fixture, so a test that turned it on would pass it to the
  // next one.
  void TearDown() override { AdScreen::playsThrough = false; }
  // Checks the whole chain of parents, so a page under an inactive AdScreen counts as hidden. The
  // path must name an existing object.
  bool shown(const char* path) { return engine.world().findPath(path)->activeInHierarchy(); }
  void showVideo() {
    ads->RequestRewardedAd();
    engine.runFrames(40);
    ads->ShowRewadedAd();
    engine.frame();
    ASSERT_TRUE(shown("/AdsManager/AdScreen/Rewarded"));
  }
  platform::Engine engine;
  AdsManagerNew* ads = nullptr;
};

TEST_F(AdPages, TheInterstitialsCloseButtonComesAfterThreeSeconds) {
  // No request is made here: the service asks for this interstitial itself at start, and 40 frames
  // cover the loading.
  engine.runFrames(40);
  ads->ShowNonVideo_Interstitial();
  engine.frame();
  EXPECT_TRUE(shown("/AdsManager/AdScreen/Interstitial"));
  EXPECT_FALSE(shown("/AdsManager/AdScreen/Rewarded"));
  // With the frame already run this makes 171, or 2.85 s; the 12 that follow bring it to 183, or
  // 3.05 s, just past the three seconds.
  engine.runFrames(170);
  EXPECT_FALSE(shown("/AdsManager/AdScreen/Interstitial/Close"));
  engine.runFrames(12);
  ASSERT_TRUE(shown("/AdsManager/AdScreen/Interstitial/Close"));
  engine.world()
      .findPath("/AdsManager/AdScreen/Interstitial/Close")
      ->getComponent<platform::Button>()
      ->click();
  engine.frame();
  EXPECT_EQ(platform::AdNetwork::of(engine).showing(), nullptr);
  EXPECT_FALSE(shown("/AdsManager/AdScreen/Interstitial"));
}

TEST_F(AdPages, AVideoWatchedToTheEndEarnsOnlyWhenSomeoneWatches) {
  for (bool watching : {false, true}) {
    SCOPED_TRACE(watching ? "windowed" : "headless");
    AdScreen::playsThrough = watching;
    showVideo();
    // The full 15 s of the video at 60 frames a second, and a few frames more for the end to be
    // handled.
    engine.runFrames(15 * 60 + 5);
    EXPECT_EQ(shown("/AdsManager/AdScreen/Rewarded/Done"), watching);
    // The ad service heard of the earned reward (its handler ran at the next frame).
    EXPECT_EQ(ads->isRewardedVideoCompleted.load(), watching);
    // Skip closes the video in both passes. The second pass runs in the same engine and needs the
    // first video gone before it can show another.
    engine.world()
        .findPath("/AdsManager/AdScreen/Rewarded/Skip")
        ->getComponent<platform::Button>()
        ->click();
    engine.frame();
    EXPECT_FALSE(shown("/AdsManager/AdScreen/Rewarded"));
  }
}

TEST_F(AdPages, BannerPlaceholdersSitWhereTheBannersAre) {
  ads->RequestBanner();
  ads->RequestRectBanner();
  engine.runFrames(40);
  EXPECT_TRUE(shown("/AdsManager/AdScreen/Banner"));
  // Requesting the rectangle banner leaves it hidden until ShowRectBanner, while the standard
  // banner appears once it has loaded.
  EXPECT_FALSE(shown("/AdsManager/AdScreen/RectBanner"));
  ads->ShowRectBanner();
  engine.frame();
  ASSERT_TRUE(shown("/AdsManager/AdScreen/RectBanner"));
  auto* rt = engine.world()
                 .findPath("/AdsManager/AdScreen/RectBanner")
                 ->getComponent<platform::RectTransform>();
  // The start scene puts the rectangle banner at the bottom left, 300 by 250.
  EXPECT_EQ(rt->anchorMin.x, 0);
  EXPECT_EQ(rt->anchorMin.y, 0);
  EXPECT_EQ(rt->sizeDelta.x, 300);
  EXPECT_EQ(rt->sizeDelta.y, 250);
  ads->HideRectBanner();
  engine.frame();
  EXPECT_FALSE(shown("/AdsManager/AdScreen/RectBanner"));
}

}  // namespace
