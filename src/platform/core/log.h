#pragma once
// The game's log. Lines go to stderr (through spdlog) and to any active capture, so tests and
// kestrova-sim can read exactly what was logged.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {
void write(LogLevel level, std::string_view text);
// Lines below this level are not printed (captures still see every line).
void setPrintLevel(LogLevel level);

template <class... A>
void info(fmt::format_string<A...> f, A&&... a) {
  write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) {
  write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void error(fmt::format_string<A...> f, A&&... a) {
  write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void debug(fmt::format_string<A...> f, A&&... a) {
  write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
}  // namespace log

// Records every line logged while it lives. Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  size_t count(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  friend void log::write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

const char* toString(LogLevel level);

}  // namespace platform
