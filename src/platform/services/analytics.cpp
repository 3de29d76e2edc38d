/*
 * Keeps named events in memory and, when the engine has a data folder, appends them to a file as
 * one JSON object per line. logEvent records the name before it writes, so the list in memory also
 * holds events whose write failed. Availability checks are queued and answered by beforeFrame,
 * through the same probe that logEvent uses to report a missing folder once.
 */
#include "platform/services/analytics.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace platform {

const char* toString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "available";
    case DependencyStatus::UnavailableNoDataFolder:
      return "no data folder";
    case DependencyStatus::UnavailableCannotWrite:
      return "cannot write";
  }
  return "unknown";
}

Analytics& Analytics::of(Engine& engine) {
  if (Analytics* a = engine.module<Analytics>()) return *a;
  return engine.addModule(std::make_unique<Analytics>(engine));
}

Analytics::Analytics(Engine& engine) : engine_(engine) {}

std::filesystem::path Analytics::filePath() const {
  const auto& dir = engine_.dataDir();
  return dir.empty() ? std::filesystem::path() : dir / kFileName;
}

size_t Analytics::count(std::string_view name) const {
  return static_cast<size_t>(std::count(events_.begin(), events_.end(), name));
}

// Tests by doing: it makes the folder and opens the file for appending, which creates a missing
// file but leaves existing content alone. The error from making the folder is not looked at,
// because the open that follows decides the answer.
DependencyStatus Analytics::probe() {
  if (engine_.dataDir().empty()) {
    if (!toldNoFolder_)
      log::info("analytics: no data folder (in-memory run); events are not written");
    toldNoFolder_ = true;
    return DependencyStatus::UnavailableNoDataFolder;
  }
  std::error_code ec;
  std::filesystem::create_directories(engine_.dataDir(), ec);
  std::ofstream out(filePath(), std::ios::app | std::ios::binary);
  if (!out) {
    log::warn("analytics: cannot write {}", filePath().string());
    return DependencyStatus::UnavailableCannotWrite;
  }
  return DependencyStatus::Available;
}

void Analytics::checkAndFixDependenciesAsync(CheckDone done) {
  checks_.push_back(std::move(done));
}

void Analytics::beforeFrame(Engine&) {
  if (checks_.empty()) return;
  // Answers given now; a check asked for by one of them waits for the next frame.
  std::vector<CheckDone> due;
  // Swapping leaves checks_ empty, so a callback that queues another check cannot invalidate the
  // iterators of the loop below.
  due.swap(checks_);
  for (auto& done : due) {
    DependencyStatus status = probe();
    if (done) done(status);
  }
}

void Analytics::logEvent(std::string_view name) {
  if (!collectionEnabled_) return;
  events_.emplace_back(name);
  if (engine_.dataDir().empty()) {
    probe();  // says once that nothing is written
    return;
  }
  const auto& t = engine_.time();
  nlohmann::ordered_json line = {
      {"event", events_.back()}, {"frame", t.frameCount()}, {"realtime", t.realtimeSinceStartup()}};
  // Bytes that are not UTF-8 become U+FFFD rather than breaking the line or throwing.
  append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

// Opens and closes the file for a single line, so no event waits in a buffer between calls. The
// flush comes before the last test because buffered output may fail only at that point.
bool Analytics::append(const std::string& line) {
  std::ofstream out(filePath(), std::ios::app | std::ios::binary);
  if (out) out << line;
  if (out) out.flush();
  if (!out) {
    log::warn("analytics: could not write an event to {}", filePath().string());
    return false;
  }
  return true;
}

}  // namespace platform
