/*
 * Simulates ad loading and showing with a queue of timed events. Ad objects register with the
 * network and queue their loads there; closing an ad, granting a reward and initialising queue
 * events too. Each frame beforeFrame takes the due events, updates the ads' state on the main
 * thread and collects the handlers, which deliver passes to the worker thread while the main
 * thread waits. The mutex guards only that hand-over; ads, settings and the queue belong to the
 * main thread.
 */
#include "platform/services/ad_network.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace platform {

namespace {
// Float frame lengths add up to a due time a hair late; this much early still counts as due.
constexpr double kDueSlack = 1e-6;

// Indexed by the enum's value in both directions, so the order must match AdKind.
constexpr std::array<const char*, 3> kKindNames = {"banner", "interstitial", "rewarded"};
// The order must match AdPosition for the same reason.
constexpr std::array<const char*, 7> kPositionNames = {
    "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
}  // namespace

const char* toString(AdKind kind) {
  return kKindNames[static_cast<size_t>(kind)];
}

std::optional<AdKind> adKindNamed(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i)
    if (name == kKindNames[i]) return static_cast<AdKind>(i);
  return std::nullopt;
}

const char* toString(AdPosition position) {
  return kPositionNames[static_cast<size_t>(position)];
}

std::optional<AdPosition> adPositionNamed(std::string_view name) {
  for (size_t i = 0; i < kPositionNames.size(); ++i)
    if (name == kPositionNames[i]) return static_cast<AdPosition>(i);
  return std::nullopt;
}

// ---- ad objects -------------------------------------------------------------------------------

Ad::Ad(AdNetwork& network, AdKind kind, std::string unitId)
    : network_(&network), kind_(kind), unitId_(std::move(unitId)) {
  // Runs in the body because attach reads the kind and unit id, which must be set by then.
  network.attach(*this);
}

Ad::~Ad() {
  if (network_) network_->detach(*this);
}

AdUnitCalls* Ad::calls() {
  return network_ ? &network_->callsFor(*this) : nullptr;
}

void Ad::load(const AdRequest&) {
  if (!network_) return;
  // Counted before the early return, so requests includes calls that start no new load.
  ++calls()->requests;
  if (loading_ || loaded_) return;
  loading_ = true;
  // The delay is fixed now, but whether the load fills is looked up when the event comes due, so
  // setFill still affects a load under way.
  network_->queue(AdNetwork::EventType::LoadDone, this,
                  network_->settingsFor(kind_, unitId_).loadDelay);
}

BannerView::BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position)
    : Ad(network, AdKind::Banner, std::move(unitId)), size_(size), position_(position) {}

void BannerView::show() {
  if (!network_) return;
  ++calls()->shows;
  visible_ = true;
}

void BannerView::hide() {
  if (!network_) return;
  ++calls()->hides;
  visible_ = false;
}

bool FullScreenAd::show() {
  if (!network_) return false;
  // Refused attempts count as shows too.
  ++calls()->shows;
  if (!loaded_) {
    log::warn("ad \"{}\" is not loaded; nothing is shown", unitId());
    return false;
  }
  if (network_->showing_) {
    log::warn("ad \"{}\" is not shown: \"{}\" is already up", unitId(),
              network_->showing_->unitId());
    return false;
  }
  // Showing uses up the load; another show needs a new load first.
  loaded_ = false;
  showing_ = true;
  // Cleared per showing, so the same ad object can earn again after it is reloaded.
  rewardEarned_ = false;
  network_->showing_ = this;
  return true;
}

InterstitialAd::InterstitialAd(AdNetwork& network, std::string unitId)
    : FullScreenAd(network, AdKind::Interstitial, std::move(unitId)) {}

RewardedAd::RewardedAd(AdNetwork& network, std::string unitId)
    : FullScreenAd(network, AdKind::Rewarded, std::move(unitId)) {}

// ---- the network ------------------------------------------------------------------------------

AdNetwork& AdNetwork::of(Engine& engine) {
  if (AdNetwork* n = engine.module<AdNetwork>()) return *n;
  return engine.addModule(std::make_unique<AdNetwork>(engine));
}

AdNetwork::AdNetwork(Engine& engine) : engine_(engine) {
  // Started in the body, when the mutex, conditions and counters the worker uses have all been
  // constructed.
  worker_ = std::thread([this] { workerLoop(); });
}

AdNetwork::~AdNetwork() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the worker cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // The worker must have ended before the members it uses are destroyed.
  worker_.join();
  // Events still pending are dropped; ads that outlive the network become inert.
  for (Ad* ad : ads_) ad->network_ = nullptr;
}

const std::string& AdNetwork::testUnitId(AdKind kind) {
  static const std::array<std::string, 3> ids = {
      "kestrova-test-banner", "kestrova-test-interstitial", "kestrova-test-rewarded"};
  return ids[static_cast<size_t>(kind)];
}

void AdNetwork::initialize(Ad::Handler onComplete) {
  queue(EventType::Initialized, nullptr, 0, std::move(onComplete));
}

namespace {
bool validDelay(double seconds) {
  // Infinity would never come due, and NaN would break the ordering of due events. A rejected
  // value leaves the earlier setting in place.
  if (std::isfinite(seconds) && seconds >= 0) return true;
  log::warn("ad load delay {} ignored: it must be 0 s or more", seconds);
  return false;
}
}  // namespace

void AdNetwork::setLoadDelay(const std::string& unitId, double seconds) {
  if (validDelay(seconds)) unitSettings_[unitId].loadDelay = seconds;
}

void AdNetwork::setFill(const std::string& unitId, bool fill) {
  unitSettings_[unitId].fill = fill;
}

void AdNetwork::setLoadDelay(AdKind kind, double seconds) {
  if (validDelay(seconds)) kindSettings_[static_cast<size_t>(kind)].loadDelay = seconds;
}

void AdNetwork::setFill(AdKind kind, bool fill) {
  kindSettings_[static_cast<size_t>(kind)].fill = fill;
}

AdUnitSettings AdNetwork::settingsFor(AdKind kind, std::string_view unitId) const {
  AdUnitSettings s;
  auto apply = [&s](const Override& o) {
    if (o.loadDelay) s.loadDelay = *o.loadDelay;
    if (o.fill) s.fill = *o.fill;
  };
  // Kind first, then unit, each field on its own: a kind delay of 2 and a unit fill of false give
  // a 2 s load that fails.
  apply(kindSettings_[static_cast<size_t>(kind)]);
  if (auto it = unitSettings_.find(unitId); it != unitSettings_.end()) apply(it->second);
  return s;
}

bool AdNetwork::earnReward() {
  if (!showing_ || showing_->kind() != AdKind::Rewarded || showing_->rewardEarned_) return false;
  // Blocks a second reward in this showing. The reward has to be granted before closeShowing,
  // which clears showing_.
  showing_->rewardEarned_ = true;
  queue(EventType::EarnedReward, showing_, 0);
  return true;
}

bool AdNetwork::closeShowing() {
  if (!showing_) return false;
  FullScreenAd* ad = showing_;
  // The screen is free at once, so another ad can show before the closed handlers run in a later
  // beforeFrame.
  showing_ = nullptr;
  ad->showing_ = false;
  queue(EventType::Closed, ad, 0);
  return true;
}

AdUnitCalls AdNetwork::callsOf(AdKind kind) const {
  AdUnitCalls sum{kind, {}, 0, 0, 0};
  for (const AdUnitCalls& c : calls_) {
    if (c.kind != kind) continue;
    sum.requests += c.requests;
    sum.shows += c.shows;
    sum.hides += c.hides;
  }
  return sum;
}

double AdNetwork::now() const {
  return engine_.time().realtimeSinceStartup();
}

void AdNetwork::queue(EventType type, Ad* ad, double delay, Ad::Handler handler) {
  pending_.push_back({now() + delay, nextSeq_++, type, ad, std::move(handler)});
}

void AdNetwork::attach(Ad& ad) {
  ads_.push_back(&ad);
  callsFor(ad);
}

void AdNetwork::detach(Ad& ad) {
  std::erase(ads_, &ad);
  // Events hold plain pointers, so those of a dying ad must go before beforeFrame can follow them.
  std::erase_if(pending_, [&ad](const Event& e) { return e.ad == &ad; });
  if (showing_ && static_cast<Ad*>(showing_) == &ad) showing_ = nullptr;
}

AdUnitCalls& AdNetwork::callsFor(const Ad& ad) {
  for (AdUnitCalls& c : calls_)
    if (c.kind == ad.kind() && c.unitId == ad.unitId()) return c;
  // Growing the list can move the records, so use the returned reference at once and do not keep
  // it.
  calls_.push_back({ad.kind(), ad.unitId(), 0, 0, 0});
  return calls_.back();
}

void AdNetwork::beforeFrame(Engine&) {
  if (pending_.empty()) return;
  const double t = now();
  // Events still waiting stay in front, and due ones move to the back to be cut off. An event due
  // at 0.5 already counts at 0.4999999, which is within the slack.
  auto firstDue = std::stable_partition(pending_.begin(), pending_.end(),
                                        [t](const Event& e) { return e.due > t + kDueSlack; });
  if (firstDue == pending_.end()) return;
  std::vector<Event> due(std::make_move_iterator(firstDue),
                         std::make_move_iterator(pending_.end()));
  pending_.erase(firstDue, pending_.end());
  std::sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
    // Equal due times fall back to queueing order, so a reward granted just before closing reaches
    // its handlers first.
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });

  std::vector<Ad::Handler> batch;
  auto add = [&batch](const std::vector<Ad::Handler>& handlers) {
    for (const auto& h : handlers)
      if (h) batch.push_back(h);
  };
  for (Event& e : due) {
    switch (e.type) {
      case EventType::Initialized:
        initialized_ = true;
        if (e.handler) batch.push_back(std::move(e.handler));
        break;
      case EventType::LoadDone: {
        // Never null or stale here: load queues the ad itself, and detach removes the events of
        // destroyed ads.
        Ad& ad = *e.ad;
        ad.loading_ = false;
        if (settingsFor(ad.kind(), ad.unitId()).fill) {
          ad.loaded_ = true;
          add(ad.loadedHandlers_);
        } else {
          log::info("ad \"{}\" failed to load: no fill", ad.unitId());
          add(ad.failedHandlers_);
        }
        break;
      }
      case EventType::Closed:
        // Only closeShowing queues this event, with a FullScreenAd, so the downcast holds.
        add(static_cast<FullScreenAd*>(e.ad)->closedHandlers_);
        break;
      case EventType::EarnedReward:
        // The downcast relies on earnReward having checked that the ad's kind is Rewarded.
        add(static_cast<RewardedAd*>(e.ad)->earnedHandlers_);
        break;
    }
  }
  if (!batch.empty()) deliver(std::move(batch));
}

void AdNetwork::deliver(std::vector<Ad::Handler> batch) {
  std::vector<std::string> errors;
  {
    std::unique_lock lock(mutex_);
    batch_ = std::move(batch);
    const uint64_t id = ++batchesGiven_;
    wake_.notify_one();
    // Waiting releases the mutex so the worker can take the batch. A handler that never returns
    // holds up the main thread here.
    done_.wait(lock, [&] { return batchesDone_ >= id; });
    errors.swap(handlerErrors_);
  }
  // Errors are logged here, on the main thread and after the lock is released, not from the
  // worker.
  for (const auto& e : errors) log::error("ad event handler failed: {}", e);
}

void AdNetwork::workerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || batchesDone_ < batchesGiven_; });
    // A batch already handed over is still run when stopping_ is set; the thread ends only once
    // the counters match.
    if (batchesDone_ == batchesGiven_) return;  // stopping, nothing handed over
    std::vector<Ad::Handler> batch = std::move(batch_);
    batch_.clear();
    // Handlers run without the lock; it is taken again only to report the results.
    lock.unlock();
    std::vector<std::string> errors;
    for (const auto& h : batch) {
      try {
        h();
      } catch (const std::exception& e) {
        errors.push_back(e.what());
      } catch (...) {
        // An exception leaving the thread function would end the program, so each one becomes text
        // and the remaining handlers still run.
        errors.push_back("unknown exception");
      }
    }
    // Destroys the handler copies and what they captured before the main thread is let go.
    batch.clear();
    lock.lock();
    for (auto& e : errors) handlerErrors_.push_back(std::move(e));
    ++batchesDone_;
    done_.notify_all();
  }
}

}  // namespace platform
