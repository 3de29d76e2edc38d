/*
 * Runs AdsManagerNew through whole engine frames and compares its effects with what AdNetwork, the
 * settings store and Analytics have recorded. The fixture's build list lets startRace pass through
 * Start, where the ad service is made, into Gameplay, where a GameManager takes the outcome of a
 * rewarded video. Tests then request an ad, run the loading frames, show it, and end it by hand
 * through the network. Most checks come a frame after the action, because rewards and reloads are
 * carried out on the following frame and not inside the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "ads/AdsManagerNew.h"
#include "content/build_list.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/ad_network.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/store/settings_store.h"
#include "race/GameManager.h"
#include "shared/SettingsKeys.h"

using namespace platform;

namespace {

// Five different ids, so that an ad or a request in the network's records can be traced back to
// the field it came from.
constexpr const char* kBanner = "unit-banner";
constexpr const char* kRect = "unit-rect";
constexpr const char* kNonVideo = "unit-nonvideo";
constexpr const char* kVideo = "unit-video";
constexpr const char* kRewarded = "unit-rewarded";
constexpr int kLoadFrames = 31;  // the network's default half second, and the frame that sees it

// A start scene with the ad service, an empty menu, and a race controller with the panels the
// reward routing shows and hides.
class AdsManagerTest : public ::testing::Test {
 protected:
  // An empty dataDir gives a run without a data folder, which the in-memory analytics test depends
  // on; AdsAnalytics passes a real folder instead.
  explicit AdsManagerTest(std::filesystem::path dataDir = {}) : engine({1, std::move(dataDir)}) {
    content::registerAll();
    engine.scenes().setBuildList({{"Start", [this](World& w) { buildStart(w); }},
                                  {"MainMenu", [](World&) {}},
                                  {"Gameplay", buildRace}});
    UIHandlerV2::lvlnumber = 9;
  }
  // The level number is static, so it is put back for the tests that follow in the same process.
  ~AdsManagerTest() override { UIHandlerV2::lvlnumber = 0; }

  // The ids are filled in after addComponent, which works because the ads are made when the
  // component starts, on a later frame.
  void buildStart(World& w) {
    auto& a = w.createObject("AdsManager").addComponent<AdsManagerNew>();
    a.isTestAds = testAds;
    a.bannerAdID = kBanner;
    a.rectBannerAdID = kRect;
    a.rectBannerAdPosition = AdPosition::TopLeft;
    a.nonVideoInterstitialAdID = kNonVideo;
    a.videoInterstitialAdID = kVideo;
    a.rewardedAdID = kRewarded;
  }
  // Refuel and Gameplay begin shown, Filled and Failed hidden, so each outcome of a video is
  // visible as a change from this state.
  static void buildRace(World& w) {
    auto panel = [&w](const char* name, bool shown) {
      GameObject& o = w.createObject(name);
      o.setActive(shown);
      return o.handle();
    };
    auto& gm = w.createObject("GameManager").addComponent<GameManager>();
    gm.Refuelpanel = panel("Refuel", true);
    gm.Filledpanel = panel("Filled", false);
    gm.levelfailed_panel = panel("Failed", false);
    gm.gameplay_panel = panel("Gameplay", true);
  }

  // One frame brings the scene in; its components start on the frame after. In startRace the frame
  // of the second load is therefore the one that starts the ad service.
  void load(const char* scene) {
    engine.scenes().loadScene(scene);
    engine.frame();
  }
  // The race runner's way in: the start scene, then the race.
  void startRace() {
    load("Start");
    load("Gameplay");
    ads = AdsManagerNew::Instance.get();
    gm = GameManager::instance.get();
    ASSERT_NE(ads, nullptr);
    ASSERT_NE(gm, nullptr);
  }
  // Needs the ads pointer, so startRace has to come first.
  void loadRewarded() {
    ads->RequestRewardedAd();
    engine.runFrames(kLoadFrames);
    ASSERT_TRUE(ads->IsRewardedVideoLoaded());
  }
  bool shown(const char* path) { return engine.world().findPath(path)->activeInHierarchy(); }
  // Finds the network's record for one unit id. An unknown id fails the test but still yields an
  // empty record, so the caller's comparison has something valid to read.
  const AdUnitCalls& calls(const std::string& unit) {
    for (const auto& c : network().calls())
      if (c.unitId == unit) return c;
    static const AdUnitCalls none;
    ADD_FAILURE() << "no unit " << unit;
    return none;
  }
  AdNetwork& network() { return AdNetwork::of(engine); }
  // Id and kind must both match, so an ad made under the right id but as the wrong kind is not
  // found. The result is null when there is none.
  const Ad* adOf(const std::string& unit, AdKind kind) {
    for (const Ad* a : network().ads())
      if (a->unitId() == unit && a->kind() == kind) return a;
    return nullptr;
  }

  // Read by buildStart when the Start scene loads, so a test has to set it before startRace.
  bool testAds = false;
  Engine engine;
  AdsManagerNew* ads = nullptr;
  // Belongs to the race scene and must not be used once the menu has replaced it, whereas the ad
  // service stays through scene changes.
  GameManager* gm = nullptr;
};

// ---- rewarded videos ------------------------------------------------------------------------

struct RewardCase {
  const char* what;
  // What the race asked for before the video, and whether the reward was earned before the close.
  bool skip, fuel, watched;
  // After the frame that follows the close:
  bool skipped;  // "levelskiped" stored and the menu loaded
  bool filled;   // tank-refilled panel up
  bool failed;   // race lost
  // The two requests afterwards. They are compared only when the race is still loaded, so their
  // values in the "skip watched" row are not looked at.
  bool skipAfter, fuelAfter;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case by its
// description instead of as raw bytes.
void PrintTo(const RewardCase& c, std::ostream* os) {
  *os << c.what;
}

class RewardRouting : public AdsManagerTest, public ::testing::WithParamInterface<RewardCase> {};

// Sets the request flags, plays one video and checks the routing. For "refuel closed early" isfuel
// is true and no reward is earned, so after one frame Failed replaces Refuel, keys::failed is 1
// and isfuel is false. For "skip closed early" nothing moves: the race goes on and isskip stays
// true.
TEST_P(RewardRouting, TheEndOfTheVideoDecidesOnTheNextFrame) {
  const RewardCase c = GetParam();
  startRace();
  loadRewarded();
  gm->isskip = c.skip;
  gm->isfuel = c.fuel;
  ads->ShowRewadedAd();
  ASSERT_EQ(network().showing(), adOf(kRewarded, AdKind::Rewarded));
  engine.runFrames(120);  // nobody touches the video: nothing happens
  // The reward has to come before the close, since it is given to the ad that is showing.
  if (c.watched) network().earnReward();
  network().closeShowing();
  EXPECT_TRUE(shown("/Refuel")) << "not before the next frame";

  engine.frame();
  auto& store = engine.store();
  EXPECT_EQ(store.getInt(keys::levelskiped), c.skipped ? 1 : 0);
  ASSERT_EQ(engine.scenes().currentName(), c.skipped ? "MainMenu" : "Gameplay");
  // A granted skip has loaded the menu, so the race's panels and gm are gone and must not be
  // touched.
  if (!c.skipped) {
    EXPECT_EQ(shown("/Filled"), c.filled);
    EXPECT_EQ(shown("/Failed"), c.failed);
    // The refuel panel leaves only when one of the other two takes its place.
    EXPECT_EQ(shown("/Refuel"), !(c.filled || c.failed));
    EXPECT_EQ(gm->isskip, c.skipAfter);
    EXPECT_EQ(gm->isfuel, c.fuelAfter);
  }
  EXPECT_EQ(store.getInt(keys::failed), c.failed ? 1 : 0);
  // Both flags must be cleared in the frame that acts on them, or the next frame would hand out
  // the same outcome again.
  EXPECT_FALSE(ads->isRewardGranted || ads->isRewardedVideoSkipped) << "consumed";
  EXPECT_EQ(AdsManagerNew::Instance.get(), ads) << "the ad service outlives the race";

  // The closed video is reloaded at the frame after the close.
  EXPECT_EQ(calls(kRewarded).requests, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Videos, RewardRouting,
    ::testing::Values(
        RewardCase{"skip watched", true, false, true, true, false, false, false, false},
        RewardCase{"skip closed early", true, false, false, false, false, false, true, false},
        RewardCase{"refuel watched", false, true, true, false, true, false, false, false},
        RewardCase{"refuel closed early", false, true, false, false, false, true, false, false},
        RewardCase{"nothing asked, watched", false, false, true, false, false, false, false,
                   false}));

// Guards against a reward carried over from one video to the next: the first is earned and fills
// the tank, the second is closed early with a skip pending and must change nothing.
TEST_F(AdsManagerTest, AFirstVideoWatchedAndASecondClosedEarlyOnlyTheFirstRewards) {
  startRace();
  loadRewarded();
  gm->isfuel = true;
  ads->ShowRewadedAd();
  network().earnReward();
  network().closeShowing();
  engine.frame();
  ASSERT_TRUE(shown("/Filled"));
  ASSERT_FALSE(gm->isfuel);

  // The reload the close asked for is the one shown next.
  engine.runFrames(kLoadFrames);
  // No request is made by the test here, so a loaded video proves that the close asked for it.
  ASSERT_TRUE(ads->IsRewardedVideoLoaded());
  gm->isskip = true;
  ads->ShowRewadedAd();
  ASSERT_NE(network().showing(), nullptr);
  network().closeShowing();
  // Two frames give a leftover reward time both to store the skip and to load the menu, which the
  // checks below would then see.
  engine.frame();
  engine.frame();
  EXPECT_EQ(engine.store().getInt(keys::levelskiped), 0);
  ASSERT_EQ(engine.scenes().currentName(), "Gameplay");
  EXPECT_TRUE(gm->isskip);
  EXPECT_FALSE(shown("/Failed"));
}

struct ShowCase {
  // The description is used for printing, and show is a plain function pointer, so the lambdas in
  // the case list cannot capture anything.
  const char* what;
  void (*show)(AdsManagerNew&);
  const char* unit;
  AdKind kind;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
  *os << c.what;
}

class ShowUnloaded : public AdsManagerTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowUnloaded, ShowsNothingLoadsOnTheNextFrameAndAShowLaterWorks) {
  const ShowCase c = GetParam();
  startRace();
  gm->isskip = true;
  // Counting from here keeps the test independent of requests the service made while starting.
  const int before = calls(c.unit).requests;
  // The show finds nothing loaded, so it displays nothing and leaves a load to be made on the next
  // frame. The same call after the loading frames brings the ad up.
  c.show(*ads);
  EXPECT_EQ(network().showing(), nullptr);
  EXPECT_EQ(calls(c.unit).requests, before) << "the load waits for the next frame";
  engine.frame();
  EXPECT_EQ(calls(c.unit).requests, before + 1);
  EXPECT_TRUE(gm->isskip) << "the caller's request stays";
  engine.runFrames(kLoadFrames);
  c.show(*ads);
  EXPECT_EQ(network().showing(), adOf(c.unit, c.kind));
}

INSTANTIATE_TEST_SUITE_P(
    Ads, ShowUnloaded,
    ::testing::Values(ShowCase{"rewarded", [](AdsManagerNew& a) { a.ShowRewadedAd(); }, kRewarded,
                               AdKind::Rewarded},
                      ShowCase{"video interstitial",
                               [](AdsManagerNew& a) { a.ShowVideo_Interstitial(); }, kVideo,
                               AdKind::Interstitial}));

TEST_F(AdsManagerTest, AnInterstitialIsReloadedAfterItCloses) {
  startRace();
  // Asked for twice at start: once at once, once at the first frame.
  EXPECT_EQ(calls(kNonVideo).requests, 2);
  engine.runFrames(kLoadFrames);
  ASSERT_TRUE(ads->isNonVideo_InterstitialLoaded());
  ads->ShowNonVideo_Interstitial();
  ASSERT_EQ(network().showing(), adOf(kNonVideo, AdKind::Interstitial));
  // Showing uses the loaded ad up, so it stops counting as loaded while it is still on screen.
  EXPECT_FALSE(ads->isNonVideo_InterstitialLoaded());
  network().closeShowing();
  engine.frame();
  // The two requests from the start and one for the reload after the close.
  EXPECT_EQ(calls(kNonVideo).requests, 3);
  engine.runFrames(kLoadFrames);
  EXPECT_TRUE(ads->isNonVideo_InterstitialLoaded());
  EXPECT_EQ(engine.store().getInt(keys::failed), 0) << "an interstitial rewards nothing";
}

// ---- start-up -------------------------------------------------------------------------------

TEST_F(AdsManagerTest, StartMakesTheFiveAdsInOrderAndAsksOnlyForTheNonVideoInterstitial) {
  startRace();
  engine.frame();  // the network's start-up answers a frame later
  const auto made = network().ads();
  ASSERT_EQ(made.size(), 5u);
  // Compared index by index, so the order in which the ads are made is checked along with their
  // ids and kinds.
  const std::pair<const char*, AdKind> order[] = {{kBanner, AdKind::Banner},
                                                  {kRect, AdKind::Banner},
                                                  {kNonVideo, AdKind::Interstitial},
                                                  {kVideo, AdKind::Interstitial},
                                                  {kRewarded, AdKind::Rewarded}};
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->unitId(), order[i].first);
    EXPECT_EQ(made[i]->kind(), order[i].second);
  }
  EXPECT_TRUE(network().initialized());
  EXPECT_EQ(network().callsOf(AdKind::Banner).requests, 0);
  EXPECT_EQ(calls(kVideo).requests, 0);
  EXPECT_EQ(calls(kRewarded).requests, 0);
  // The cast is valid because adOf returns only an ad whose kind is Banner.
  auto* rect = static_cast<const BannerView*>(adOf(kRect, AdKind::Banner));
  EXPECT_EQ(rect->position(), AdPosition::TopLeft);
}

TEST_F(AdsManagerTest, TestAdsUseTheNetworksTestUnitsForEveryAd) {
  testAds = true;
  startRace();
  std::vector<std::string> ids;
  for (const Ad* a : network().ads()) ids.push_back(a->unitId());
  const auto& banner = AdNetwork::testUnitId(AdKind::Banner);
  const auto& inter = AdNetwork::testUnitId(AdKind::Interstitial);
  // Both banners use one test unit and both interstitials another, so the list is compared with
  // its repeats and in order of creation.
  EXPECT_EQ(ids, (std::vector<std::string>{banner, banner, inter, inter,
                                           AdNetwork::testUnitId(AdKind::Rewarded)}));
}

struct SizeCase {
  const char* platform;
  // The size expected of the rectangle banner; the standard banner keeps its own size on each
  // platform.
  AdSize rect;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.platform;
}

class RectSize : public AdsManagerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RectSize, TheRectangleBannerIs220By200OnAndroidOnlyAndHidesWhenRequested) {
  // The platform name must be set before the service starts, because the banner's size is settled
  // when the ad is made.
  Device::of(engine).setPlatformName(GetParam().platform);
  startRace();
  auto* rect = static_cast<const BannerView*>(adOf(kRect, AdKind::Banner));
  auto* banner = static_cast<const BannerView*>(adOf(kBanner, AdKind::Banner));
  ASSERT_TRUE(rect && banner);
  EXPECT_EQ(rect->size(), GetParam().rect);
  EXPECT_EQ(banner->size(), AdSize::banner());

  ads->RequestRectBanner();
  // The request itself hides the rectangle banner. Visibility is separate from loading: the
  // standard banner counts as visible below although it was not requested.
  EXPECT_FALSE(rect->isVisible());
  EXPECT_EQ(calls(kRect).requests, 1);
  ads->ShowRectBanner();
  EXPECT_TRUE(rect->isVisible());
  ads->HideRectBanner();
  EXPECT_FALSE(rect->isVisible());
  EXPECT_TRUE(banner->isVisible()) << "the standard banner is left alone";
}

INSTANTIATE_TEST_SUITE_P(Platforms, RectSize,
                         ::testing::Values(SizeCase{"Android", {220, 200}},
                                           SizeCase{"Linux", AdSize::mediumRectangle()},
                                           SizeCase{"iOS", AdSize::mediumRectangle()}));

// Returning to Start builds a second ad service beside the one that survived the race. The copy
// has to go before it makes ads or requests, so the five ads and the two interstitial requests
// remain those of the first.
TEST_F(AdsManagerTest, ALaterCopyDestroysItselfAndTheFirstStaysInCharge) {
  startRace();
  load("Start");
  engine.frame();  // the copy starts, destroys itself, and is gone at the end of the frame
  EXPECT_EQ(AdsManagerNew::Instance.get(), ads);
  EXPECT_EQ(engine.world().findObjectsOfType<AdsManagerNew>().size(), 1u);
  EXPECT_EQ(network().ads().size(), 5u) << "the copy made no ads";
  EXPECT_EQ(calls(kNonVideo).requests, 2) << "nor asked for any";
  load("Gameplay");
  EXPECT_EQ(AdsManagerNew::Instance.get(), ads);
}

TEST_F(AdsManagerTest, WithoutItsAdObjectsEveryOperationDoesNothing) {
  // Never started: created in an inactive object, so no ad objects were made.
  GameObject& o = engine.world().createObject("Unstarted");
  // Set before the component is added, so that adding it cannot start it.
  o.setActive(false);
  auto& a = o.addComponent<AdsManagerNew>();
  a.RequestBanner();
  a.ShowBanner();
  a.HideBanner();
  a.RequestRectBanner();
  a.ShowRectBanner();
  a.HideRectBanner();
  a.RequestInterstitial_NonVideo();
  a.RequestInterstitial_Video();
  a.RequestRewardedAd();
  a.ShowNonVideo_Interstitial();
  a.ShowVideo_Interstitial();
  a.ShowRewadedAd();
  a.LogEvent("x");
  EXPECT_FALSE(a.isNonVideo_InterstitialLoaded() || a.isVideo_InterstitialLoaded() ||
               a.IsRewardedVideoLoaded());
  // The three load flags are true although there is no ad object to load, and the empty call list
  // shows that no request reached the network.
  EXPECT_TRUE(a.isRequestRewardedAd && a.isRequestNonVideoInterstitialAd &&
              a.isRequestVideoInterstitialAd);
  EXPECT_TRUE(network().calls().empty());
  EXPECT_EQ(Analytics::of(engine).count("x"), 0u);
}

// ---- analytics ------------------------------------------------------------------------------

class AdsAnalytics : public AdsManagerTest {
 protected:
  // The process id and the test's name keep parallel runs and neighbouring tests apart, and
  // clearing the folder first removes what an earlier run with the same id left. It is static
  // because it is called for the base constructor's argument, before the fixture exists.
  static std::filesystem::path scratch() {
    auto dir = std::filesystem::temp_directory_path() /
               ("kestrova-ads-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }
  // The base is built before dir_, so the path can be read back from the engine it was given to.
  AdsAnalytics() : AdsManagerTest(scratch()), dir_(engine.dataDir()) {}
  ~AdsAnalytics() override {
    std::error_code ec;
    // With the error code a failed removal is reported in ec and not thrown out of the destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

TEST_F(AdsAnalytics, TheCheckAnswersAFrameLaterAndThenGuardedEventsAreLogged) {
  load("Start");
  engine.frame();  // starts: the check is asked for
  ads = AdsManagerNew::Instance.get();
  ASSERT_NE(ads, nullptr);
  EXPECT_NE(ads->_dependencyStatus, DependencyStatus::Available);
  // Logged before the check has answered, so it is dropped. The exact list compared below also
  // shows that it is not kept and sent later.
  ads->LogEvent("too_early");
  engine.frame();
  EXPECT_EQ(ads->_dependencyStatus, DependencyStatus::Available);
  ads->LogEvent("completed_level_9");
  const auto& events = Analytics::of(engine).events();
  EXPECT_EQ(events, std::vector<std::string>{"completed_level_9"});
  // A size above zero shows that the event also reached the file in the data folder, not just the
  // list in memory.
  EXPECT_TRUE(std::filesystem::file_size(dir_ / Analytics::kFileName) > 0);
}

TEST_F(AdsManagerTest, InAnInMemoryRunGuardedEventsAreDroppedAndDirectOnesListed) {
  startRace();
  engine.frame();
  // Without a data folder the check ends as unavailable, so LogEvent on the service drops its
  // event. Calling Analytics directly bypasses that guard, and its event is listed.
  EXPECT_EQ(ads->_dependencyStatus, DependencyStatus::UnavailableNoDataFolder);
  ads->LogEvent("guarded");
  Analytics::of(engine).logEvent("failed_level_9");
  EXPECT_EQ(Analytics::of(engine).events(), std::vector<std::string>{"failed_level_9"});
}

// ---- the game's own content -----------------------------------------------------------------

TEST(AdsContent, TheStartScenesAdServiceLivesThroughTheRaceAndIsNotDuplicated) {
  content::registerAll();
  Engine engine;
  auto loader = std::make_shared<content::SceneLoader>(KESTROVA_SOURCE_DIR "/content");
  engine.scenes().setBuildList(content::loadBuildList(loader));
  engine.scenes().loadScene(0);
  engine.frame();
  // The first frame brings the scene in and the second starts the service, which makes the five
  // ads counted below.
  engine.frame();
  AdsManagerNew* ads = AdsManagerNew::Instance.get();
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->isTestAds);
  // Goes through pointers to the five id fields, so one check covers each of them without copying
  // the strings.
  for (const std::string* id :
       {&ads->bannerAdID, &ads->rectBannerAdID, &ads->nonVideoInterstitialAdID,
        &ads->videoInterstitialAdID, &ads->rewardedAdID})
    EXPECT_FALSE(id->empty());
  EXPECT_EQ(AdNetwork::of(engine).ads().size(), 5u);

  // Chosen before Gameplay is loaded, and put back to 0 at the end because it is static.
  UIHandlerV2::lvlnumber = 1;
  engine.scenes().loadScene("Gameplay");
  engine.frame();
  engine.scenes().loadScene(0);
  engine.frame();
  // On this second frame the new copy starts and destroys itself, so the counts that follow see
  // one service again.
  engine.frame();
  EXPECT_EQ(AdsManagerNew::Instance.get(), ads);
  EXPECT_EQ(engine.world().findObjectsOfType<AdsManagerNew>().size(), 1u);
  EXPECT_EQ(AdNetwork::of(engine).ads().size(), 5u);
  UIHandlerV2::lvlnumber = 0;
}

}  // namespace
