#pragma once
// The analytics sink: named events appended as JSON lines to analytics.jsonl in the engine's data
// folder. A run without a data folder (in memory) has no analytics service; its events are still
// listed for kestrova-sim but written nowhere. Lines carry the frame and the engine's real time,
// never the wall clock, so a seeded headless run writes the same bytes every time.
// Main thread only. Failures are logged, never thrown.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

// The start-up check's answer; 0 means the service can be used.
enum class DependencyStatus : int {
  Available = 0,
  UnavailableNoDataFolder = 1,
  UnavailableCannotWrite = 2,
};
const char* toString(DependencyStatus status);

class Analytics : public EngineModule {
 public:
  using CheckDone = std::function<void(DependencyStatus)>;
  static constexpr const char* kFileName = "analytics.jsonl";

  static Analytics& of(Engine& engine);
  explicit Analytics(Engine& engine);

  // Checks that the data folder takes events; `done` runs on the main thread at the next frame.
  void checkAndFixDependenciesAsync(CheckDone done);
  // On by default; events logged while it is off are dropped.
  void setAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
  bool collectionEnabled() const { return collectionEnabled_; }

  void logEvent(std::string_view name);

  // Names of the events taken in this run, in order.
  const std::vector<std::string>& events() const { return events_; }
  size_t count(std::string_view name) const;
  // Empty for a run without a data folder.
  std::filesystem::path filePath() const;

  void beforeFrame(Engine& engine) override;

 private:
  DependencyStatus probe();
  bool append(const std::string& line);

  Engine& engine_;
  bool collectionEnabled_ = true;
  bool toldNoFolder_ = false;
  std::vector<std::string> events_;
  std::vector<CheckDone> checks_;
};

}  // namespace platform
