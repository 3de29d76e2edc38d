/*
 * Drives the ad network through a headless engine and checks when loads finish, which thread their
 * events run on and which calls are refused. A fixture owns the engine; tests create ads on its
 * network, hang an Events counter on them and advance frames, because load results, rewards and
 * closes reach handlers during a frame and not inside the call that caused them. State such as
 * isShowing() changes at once, so tests can check it before the next frame and the counters after
 * it. The shutdown test builds its own engine so that it can destroy it midway.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/ad_network.h"

using namespace platform;

namespace {

// Counts an ad's events the way game handlers must: atomics only. Remembers whether any ran on
// the main thread.
struct Events {
  std::atomic<int> loaded{0}, failed{0}, closed{0}, earned{0};
  std::atomic<int> onMainThread{0};
  // Shared ticket counter for rewards and closes: a reward followed by a close takes 0 and then 1.
  // The -1 starting values below mean the handler has not run.
  std::atomic<int> order{0};
  std::atomic<int> earnedAt{-1}, closedAt{-1};
  // Taken at construction, so an Events object has to be created on the thread that runs the
  // frames.
  std::thread::id main = std::this_thread::get_id();

  void note() {
    if (std::this_thread::get_id() == main) ++onMainThread;
  }
  void watch(Ad& ad) {
    // The lambdas keep a pointer to this object, so it must exist while events can still be
    // delivered.
    ad.onLoaded([this] {
      note();
      ++loaded;
    });
    ad.onFailedToLoad([this] {
      note();
      ++failed;
    });
  }
  void watch(FullScreenAd& ad) {
    // The cast picks the Ad overload; passing ad as it is would choose this same function again
    // and recurse without end.
    watch(static_cast<Ad&>(ad));
    ad.onClosed([this] {
      note();
      ++closed;
      closedAt = order++;
    });
  }
  void watch(RewardedAd& ad) {
    watch(static_cast<FullScreenAd&>(ad));
    ad.onEarnedReward([this] {
      note();
      ++earned;
      earnedAt = order++;
    });
  }
};

class AdNetworkTest : public ::testing::Test {
 protected:
  // Runs frames until `seconds` of real time have passed since the engine started.
  void runUntil(double seconds) {
    while (engine.time().realtimeSinceStartup() + 1e-9 < seconds) engine.frame();
  }
  // A rewarded video loaded and shown.
  void showRewarded(RewardedAd& ad) {
    // 31 frames carry a load past the default delay of half a second. A failed ASSERT here leaves
    // just this helper, and the calling test goes on.
    ad.load({});
    engine.runFrames(31);
    ASSERT_TRUE(ad.isLoaded());
    ASSERT_TRUE(ad.show());
  }

  Engine engine;
  AdNetwork& network = AdNetwork::of(engine);
};

struct LoadCase {
  const char* what;
  AdKind kind;
  double kindDelay;  // < 0: not set
  double unitDelay;  // < 0: not set
  int kindFill;      // -1: not set, else 0 or 1
  int unitFill;
  double expectDelay;
  bool expectFill;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LoadCase's namespace;
// without it a failing case is printed as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.what;
}

class AdLoad : public AdNetworkTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AdLoad, ResultArrivesAfterTheUnitsDelayOnTheEnginesRealClock) {
  const LoadCase c = GetParam();
  const std::string unit = "unit-a";
  // Unset values are skipped so that the network's own fallback is tested: unit setting first,
  // then kind, then the default. In the third row the kind says 2 seconds and no fill, the unit 1
  // second and fill, and the unit wins on both.
  if (c.kindDelay >= 0) network.setLoadDelay(c.kind, c.kindDelay);
  if (c.unitDelay >= 0) network.setLoadDelay(unit, c.unitDelay);
  if (c.kindFill >= 0) network.setFill(c.kind, c.kindFill == 1);
  if (c.unitFill >= 0) network.setFill(unit, c.unitFill == 1);
  std::unique_ptr<Ad> ad;
  Events ev;
  if (c.kind == AdKind::Banner)
    ad = std::make_unique<BannerView>(network, unit, AdSize::banner(), AdPosition::Bottom);
  else if (c.kind == AdKind::Interstitial)
    ad = std::make_unique<InterstitialAd>(network, unit);
  else
    ad = std::make_unique<RewardedAd>(network, unit);
  ev.watch(*ad);

  engine.runFrames(3);  // the delay counts from the load, not from the start
  const double start = engine.time().realtimeSinceStartup();
  ad->load({});
  EXPECT_TRUE(ad->isLoading());
  EXPECT_EQ(ev.loaded + ev.failed, 0) << "never inside the load call";

  // Game time stopped does not hold real-time delays back.
  engine.time().setTimeScale(0);
  // Stops about two frames short of the due time to catch an early result. With a delay of zero
  // there is no such moment, since the mark would lie before the load.
  if (c.expectDelay > 0) {
    runUntil(start + c.expectDelay - 2 * Engine::kHeadlessFrame);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(ev.loaded + ev.failed, 0);
  }
  runUntil(start + c.expectDelay);
  engine.frame();  // the one that sees it due at the latest
  EXPECT_EQ(ad->isLoaded(), c.expectFill);
  EXPECT_FALSE(ad->isLoading());
  EXPECT_EQ(ev.loaded.load(), c.expectFill ? 1 : 0);
  EXPECT_EQ(ev.failed.load(), c.expectFill ? 0 : 1);
  engine.runFrames(60);
  EXPECT_EQ(ev.loaded + ev.failed, 1) << "one result per load";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AdLoad,
    ::testing::Values(LoadCase{"defaults", AdKind::Banner, -1, -1, -1, -1, 0.5, true},
                      LoadCase{"kind delay", AdKind::Interstitial, 2.0, -1, -1, -1, 2.0, true},
                      LoadCase{"unit beats kind", AdKind::Rewarded, 2.0, 1.0, 0, 1, 1.0, true},
                      LoadCase{"kind no fill", AdKind::Rewarded, -1, -1, 0, -1, 0.5, false},
                      LoadCase{"unit no fill", AdKind::Banner, -1, 0.25, 1, 0, 0.25, false},
                      LoadCase{"no delay: next frame", AdKind::Interstitial, 0, -1, -1, -1, 0,
                               true}));

TEST_F(AdNetworkTest, BadDelaysAreRefusedAndTheOldSettingKept) {
  LogCapture log;
  network.setLoadDelay("u", 1.5);
  network.setLoadDelay("u", -1);
  // NaN compares false with any number, so a plain check for values below zero would let it
  // through; it needs its own refusal.
  network.setLoadDelay(AdKind::Banner, std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(network.settingsFor(AdKind::Banner, "u").loadDelay, 1.5);
  EXPECT_DOUBLE_EQ(network.settingsFor(AdKind::Banner, "other").loadDelay, 0.5);
  EXPECT_EQ(log.count("ad load delay"), 2u);
}

TEST_F(AdNetworkTest, EveryEventRunsOnTheWorkerThreadAndIsDoneWhenTheFrameGoesOn) {
  Events ev;
  std::atomic<int> initialized{0};
  std::atomic<bool> initOnMain{false};
  const auto main = std::this_thread::get_id();
  network.initialize([&] {
    initOnMain = std::this_thread::get_id() == main;
    ++initialized;
  });
  RewardedAd rewarded(network, "r");
  InterstitialAd failing(network, "i");
  network.setFill("i", false);
  ev.watch(rewarded);
  ev.watch(failing);
  rewarded.load({});
  failing.load({});
  engine.frame();
  EXPECT_EQ(initialized.load(), 1);
  EXPECT_TRUE(network.initialized());
  engine.runFrames(30);
  EXPECT_EQ(ev.loaded.load(), 1);
  EXPECT_EQ(ev.failed.load(), 1);
  ASSERT_TRUE(rewarded.show());
  ASSERT_TRUE(network.earnReward());
  ASSERT_TRUE(network.closeShowing());
  engine.frame();
  EXPECT_EQ(ev.earned.load(), 1);
  EXPECT_EQ(ev.closed.load(), 1);
  EXPECT_EQ(ev.onMainThread.load(), 0);
  EXPECT_FALSE(initOnMain.load());
}

TEST_F(AdNetworkTest, FullScreenAdsShowOnlyWhenLoadedAndOneAtATime) {
  InterstitialAd inter(network, "i");
  RewardedAd rewarded(network, "r");
  EXPECT_FALSE(inter.show()) << "nothing loaded yet";
  EXPECT_EQ(network.showing(), nullptr);
  inter.load({});
  rewarded.load({});
  engine.runFrames(31);
  ASSERT_TRUE(inter.isLoaded());
  ASSERT_TRUE(inter.show());
  EXPECT_TRUE(inter.isShowing());
  EXPECT_FALSE(inter.isLoaded()) << "a shown ad is used up";
  EXPECT_EQ(network.showing(), &inter);
  EXPECT_FALSE(rewarded.show()) << "another ad is up";
  // A refused show does not spend the loaded ad, which is what lets it show at the end once the
  // first has closed.
  EXPECT_TRUE(rewarded.isLoaded());
  EXPECT_FALSE(network.earnReward()) << "an interstitial has no reward";
  ASSERT_TRUE(network.closeShowing());
  EXPECT_FALSE(inter.isShowing());
  EXPECT_FALSE(inter.show()) << "used up until it loads again";
  EXPECT_TRUE(rewarded.show());
}

TEST_F(AdNetworkTest, AShowingAdStaysUpUntilToldAndTheRewardComesBeforeTheClose) {
  RewardedAd ad(network, "r");
  Events ev;
  ev.watch(ad);
  showRewarded(ad);
  engine.runFrames(60 * 60);
  EXPECT_TRUE(ad.isShowing());
  EXPECT_EQ(ev.earned + ev.closed, 0);

  ASSERT_TRUE(network.earnReward());
  EXPECT_FALSE(network.earnReward()) << "one reward per showing";
  EXPECT_EQ(ev.earned.load(), 0) << "events wait for the next frame";
  EXPECT_TRUE(ad.isShowing()) << "earning does not close it";
  ASSERT_TRUE(network.closeShowing());
  EXPECT_FALSE(network.closeShowing());
  EXPECT_EQ(network.showing(), nullptr);
  engine.frame();
  EXPECT_EQ(ev.earned.load(), 1);
  EXPECT_EQ(ev.closed.load(), 1);
  EXPECT_LT(ev.earnedAt.load(), ev.closedAt.load());

  // The next showing can earn again.
  showRewarded(ad);
  EXPECT_TRUE(network.earnReward());
}

TEST_F(AdNetworkTest, ALoadUnderWayOrAReadyAdIsNotRestartedButEveryRequestIsCounted) {
  InterstitialAd ad(network, "i");
  Events ev;
  ev.watch(ad);
  ad.load({});
  // 20 frames and then 11 make 31 from the first load, enough for the default delay. Had the
  // second load restarted the wait, the ad would have had 11 frames and not be ready.
  engine.runFrames(20);
  ad.load({});  // under way: keeps its due time
  engine.runFrames(11);
  EXPECT_TRUE(ad.isLoaded());
  ad.load({});  // ready: nothing new
  engine.runFrames(60);
  EXPECT_EQ(ev.loaded.load(), 1);
  EXPECT_EQ(network.callsOf(AdKind::Interstitial).requests, 3);
}

TEST_F(AdNetworkTest, CallsAreRecordedPerUnitAndKind) {
  BannerView a(network, "b1", AdSize::banner(), AdPosition::Top);
  BannerView b(network, "b2", AdSize::mediumRectangle(), AdPosition::Center);
  InterstitialAd i(network, "i");
  a.load({});
  b.load({});
  b.hide();
  b.show();
  b.hide();
  i.show();  // not loaded: asked for all the same
  EXPECT_FALSE(b.isVisible());
  EXPECT_TRUE(a.isVisible()) << "banners show by themselves";
  ASSERT_EQ(network.calls().size(), 3u);
  EXPECT_EQ(network.calls()[1].unitId, "b2");
  EXPECT_EQ(network.calls()[1].requests, 1);
  EXPECT_EQ(network.calls()[1].shows, 1);
  EXPECT_EQ(network.calls()[1].hides, 2);
  const AdUnitCalls banners = network.callsOf(AdKind::Banner);
  EXPECT_EQ(banners.requests, 2);
  EXPECT_EQ(banners.hides, 2);
  EXPECT_EQ(network.callsOf(AdKind::Interstitial).shows, 1);
  EXPECT_EQ(network.callsOf(AdKind::Rewarded).requests, 0);
}

TEST_F(AdNetworkTest, ADestroyedAdGetsNoMoreEventsAndNoLongerShows) {
  Events ev;
  auto ad = std::make_unique<RewardedAd>(network, "r");
  ev.watch(*ad);
  auto other = std::make_unique<RewardedAd>(network, "r2");
  ev.watch(*other);
  other->load({});
  // Its 31 frames finish the other ad's load too, which is where the two loads counted below come
  // from.
  showRewarded(*ad);
  network.earnReward();
  // The reward is still queued at this point; destroying the ad has to drop it and free the
  // showing slot.
  ad.reset();
  EXPECT_EQ(network.showing(), nullptr);
  other.reset();
  engine.runFrames(60);
  EXPECT_EQ(ev.earned + ev.closed, 0);
  EXPECT_EQ(ev.loaded.load(), 2) << "only the two loads before";
  EXPECT_EQ(network.ads().size(), 0u);
}

TEST_F(AdNetworkTest, AThrowingHandlerIsLoggedAndTheNetworkGoesOn) {
  LogCapture log;
  Events ev;
  RewardedAd ad(network, "r");
  // Registered ahead of the counters, so the throw comes first and a loaded count of 1 shows that
  // the later handlers were reached.
  ad.onLoaded([] { throw std::runtime_error("boom"); });
  ev.watch(ad);
  ad.load({});
  engine.runFrames(31);
  EXPECT_EQ(log.count("ad event handler failed: boom"), 1u);
  EXPECT_EQ(ev.loaded.load(), 1) << "the handlers after it still run";
  ASSERT_TRUE(ad.show());
  network.closeShowing();
  engine.frame();
  EXPECT_EQ(ev.closed.load(), 1);
}

TEST(AdNetworkShutdown, PendingEventsAreDroppedAndAdsOutlivingTheNetworkAreInert) {
  Events ev;
  std::unique_ptr<RewardedAd> survivor;
  {
    Engine engine;
    AdNetwork& network = AdNetwork::of(engine);
    survivor = std::make_unique<RewardedAd>(network, "r");
    ev.watch(*survivor);
    // Declared after the engine and so destroyed before it: its reward and close are dropped with
    // the ad, while the survivor's load is dropped with the engine.
    RewardedAd shown(network, "s");
    ev.watch(shown);
    shown.load({});
    engine.runFrames(31);
    ASSERT_TRUE(shown.show());
    network.earnReward();
    network.closeShowing();
    survivor->load({});
    network.initialize([&ev] { ++ev.loaded; });
    // The engine goes with all of that still queued.
  }
  // The one load is that of the shown ad. The survivor's load or the initialize callback would
  // each have raised the count.
  EXPECT_EQ(ev.loaded.load(), 1);
  EXPECT_EQ(ev.earned + ev.closed + ev.failed, 0);
  // The network is gone, so these calls must do nothing rather than reach it, and the destructor
  // below must not reach it either.
  survivor->load({});
  EXPECT_FALSE(survivor->show());
  survivor.reset();
}

}  // namespace
