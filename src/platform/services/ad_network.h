#pragma once
// A simulated advertising network. The game makes ad objects (banners, interstitials, rewarded
// videos) per ad unit id, loads them with a request and shows them; after the unit's load delay,
// measured on the engine's real clock, a load fills (or fails when the unit has no fill).
//
// Events (loaded, failed to load, closed, earned reward, initialised) reach their handlers on the
// network's own worker thread, as a real ad service calls back on its own threads. To keep a
// headless run deterministic, the events due in a frame are handed to the worker at the start of
// that frame and the main thread waits until every handler has run. Handlers must only set
// atomic flags; they must not call back into the network.
//
// Nobody watches a simulated ad: a full-screen ad stays up until someone (a test, a scenario)
// tells the network to close it or to grant the showing rewarded video its reward.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace platform {

class AdNetwork;

enum class AdKind { Banner, Interstitial, Rewarded };
const char* toString(AdKind kind);
std::optional<AdKind> adKindNamed(std::string_view name);

struct AdSize {
  int width = 0;
  int height = 0;
  static constexpr AdSize banner() { return {320, 50}; }
  static constexpr AdSize mediumRectangle() { return {300, 250}; }
  bool operator==(const AdSize&) const = default;
};

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* toString(AdPosition position);
std::optional<AdPosition> adPositionNamed(std::string_view name);

// A plain request: the game sends no targeting data.
struct AdRequest {};

struct AdUnitSettings {
  double loadDelay = 0.5;  // seconds of real time from the load call to its result
  bool fill = true;        // false: every load of the unit fails
};

// What the game asked of one ad unit in this run.
struct AdUnitCalls {
  AdKind kind = AdKind::Banner;
  std::string unitId;
  int requests = 0;
  int shows = 0;
  int hides = 0;
};

// One ad object. Made by the game with the network it belongs to and owned by the game;
// destroying it drops its pending events. Main thread only, except that its handlers run on the
// network's worker thread.
class Ad {
 public:
  using Handler = std::function<void()>;
  virtual ~Ad();
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  AdKind kind() const { return kind_; }
  const std::string& unitId() const { return unitId_; }
  // Starts a load unless one is under way or an ad is already waiting to be shown.
  void load(const AdRequest& request);
  bool isLoaded() const { return loaded_; }
  bool isLoading() const { return loading_; }

  void onLoaded(Handler handler) { loadedHandlers_.push_back(std::move(handler)); }
  void onFailedToLoad(Handler handler) { failedHandlers_.push_back(std::move(handler)); }

 protected:
  Ad(AdNetwork& network, AdKind kind, std::string unitId);
  // This unit's record, or null once the network is gone.
  AdUnitCalls* calls();

  AdNetwork* network_;  // null once the network is gone
  bool loaded_ = false;
  bool loading_ = false;

 private:
  friend class AdNetwork;
  AdKind kind_;
  std::string unitId_;
  std::vector<Handler> loadedHandlers_, failedHandlers_;
};

class BannerView : public Ad {
 public:
  BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position);
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  // A banner is visible from its creation on, and on screen while visible and loaded.
  void show();
  void hide();
  bool isVisible() const { return visible_; }

 private:
  AdSize size_;
  AdPosition position_;
  bool visible_ = true;
};

// An ad that covers the screen while it shows: one at a time.
class FullScreenAd : public Ad {
 public:
  // Shows the loaded ad (which then is no longer loaded). False when nothing is loaded or
  // another full-screen ad is up.
  bool show();
  bool isShowing() const { return showing_; }
  void onClosed(Handler handler) { closedHandlers_.push_back(std::move(handler)); }

 protected:
  using Ad::Ad;

 private:
  friend class AdNetwork;
  bool showing_ = false;
  bool rewardEarned_ = false;
  std::vector<Handler> closedHandlers_;
};

class InterstitialAd : public FullScreenAd {
 public:
  InterstitialAd(AdNetwork& network, std::string unitId);
};

class RewardedAd : public FullScreenAd {
 public:
  RewardedAd(AdNetwork& network, std::string unitId);
  void onEarnedReward(Handler handler) { earnedHandlers_.push_back(std::move(handler)); }

 private:
  friend class AdNetwork;
  std::vector<Handler> earnedHandlers_;
};

class AdNetwork : public EngineModule {
 public:
  static AdNetwork& of(Engine& engine);
  explicit AdNetwork(Engine& engine);
  ~AdNetwork() override;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // The network's published test units, one per kind.
  static const std::string& testUnitId(AdKind kind);

  // Start-up of the service; `onComplete` runs on the worker thread at the next frame.
  void initialize(Ad::Handler onComplete);
  bool initialized() const { return initialized_; }

  // Settings: a unit's own override that of its kind, which override the defaults.
  void setLoadDelay(const std::string& unitId, double seconds);
  void setFill(const std::string& unitId, bool fill);
  void setLoadDelay(AdKind kind, double seconds);
  void setFill(AdKind kind, bool fill);
  AdUnitSettings settingsFor(AdKind kind, std::string_view unitId) const;

  // What stands in for the person watching the showing ad.
  const FullScreenAd* showing() const { return showing_; }
  // The showing rewarded video earns its reward (once per showing). False when none shows.
  bool earnReward();
  // The showing full-screen ad closes. False when none shows.
  bool closeShowing();

  // Live ad objects in creation order, and every unit's calls in first-use order.
  std::vector<const Ad*> ads() const { return {ads_.begin(), ads_.end()}; }
  const std::vector<AdUnitCalls>& calls() const { return calls_; }
  AdUnitCalls callsOf(AdKind kind) const;

  // Events due by now go to the worker, which runs their handlers before the frame goes on.
  void beforeFrame(Engine& engine) override;

 private:
  friend class Ad;
  friend class BannerView;
  friend class FullScreenAd;
  enum class EventType { Initialized, LoadDone, Closed, EarnedReward };
  struct Event {
    double due;
    uint64_t seq;
    EventType type;
    Ad* ad;  // null for Initialized
    Ad::Handler handler;
  };
  struct Override {
    std::optional<double> loadDelay;
    std::optional<bool> fill;
  };

  double now() const;
  void queue(EventType type, Ad* ad, double delay, Ad::Handler handler = {});
  void attach(Ad& ad);
  void detach(Ad& ad);
  AdUnitCalls& callsFor(const Ad& ad);
  void deliver(std::vector<Ad::Handler> batch);
  void workerLoop();

  Engine& engine_;
  std::vector<Ad*> ads_;
  std::vector<AdUnitCalls> calls_;
  std::vector<Event> pending_;
  uint64_t nextSeq_ = 0;
  FullScreenAd* showing_ = nullptr;
  bool initialized_ = false;
  std::map<std::string, Override, std::less<>> unitSettings_;
  std::array<Override, 3> kindSettings_;

  // The hand-over to the worker thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<Ad::Handler> batch_;
  uint64_t batchesGiven_ = 0;
  uint64_t batchesDone_ = 0;
  std::vector<std::string> handlerErrors_;
  bool stopping_ = false;
  std::thread worker_;
};

// Content writes banner positions by name ("Bottom", "TopLeft", ...).
template <>
struct FieldTraits<AdPosition> {
  static FieldShape shape() { return {FieldKind::String}; }
  static Value get(const AdPosition& v) { return std::string(toString(v)); }
  static std::string set(AdPosition& f, const Value& v) {
    std::optional<AdPosition> p;
    if (v.is<std::string>()) p = adPositionNamed(v.as<std::string>());
    if (!p)
      return detail::expected(
          "a banner position (Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center)", v);
    f = *p;
    return {};
  }
};

}  // namespace platform
