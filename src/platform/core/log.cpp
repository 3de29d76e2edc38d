/*
 * Cleans each log line once, then hands the same text to the living captures and to the stderr
 * logger. Captures register themselves by address for as long as they live, and they are served
 * before the print level is applied.
 */
#include "platform/core/log.h"

#include "platform/core/text_escape.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace platform {
namespace {

std::vector<LogCapture*>& captures() {
  static std::vector<LogCapture*> list;
  return list;
}

spdlog::logger& logger() {
  static std::shared_ptr<spdlog::logger> l = [] {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto made = std::make_shared<spdlog::logger>("kestrova", sink);
    // Prints a one-letter level and the text, such as "[I] ready".
    made->set_pattern("[%L] %v");
    // Debug lines therefore reach only captures until setPrintLevel() lowers this.
    made->set_level(spdlog::level::info);
    return made;
  }();
  return *l;
}

spdlog::level::level_enum toSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void log::write(LogLevel level, std::string_view raw) {
  // One line each, and nothing that a terminal would act on or a JSON dump would choke on.
  const std::string text = escapeControls(raw);
  for (LogCapture* c : captures()) c->lines_.push_back({level, text});
  // The text goes in as an argument, not as the format, so braces inside it are printed as they
  // are.
  logger().log(toSpd(level), "{}", text);
}

void log::setPrintLevel(LogLevel level) {
  logger().set_level(toSpd(level));
}

LogCapture::LogCapture() {
  captures().push_back(this);
}
LogCapture::~LogCapture() {
  // Without this the list would keep a dangling pointer that the next write() would follow.
  std::erase(captures(), this);
}

bool LogCapture::contains(std::string_view text) const {
  return count(text) > 0;
}

size_t LogCapture::count(std::string_view text) const {
  // Counts matching lines, not matches: a line holding the text twice adds one.
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(text) != std::string::npos;
  }));
}

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

}  // namespace platform
