// Fuzzes the scenario language: any bytes, as a scenario run against the real content with a
// store in memory, end with status 0, 1 or 2; nothing may escape, crash or be undefined.
// Scenarios that ask for long runs (over 600 frames, or 10 s, in one command) are only parsed,
// so the fuzzer's time goes to many inputs rather than a few slow ones.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/scenario.h"
#include "platform/core/log.h"

namespace {
std::filesystem::path inputFile;

double numberOr(const std::string& text, double otherwise) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && end != text.c_str() ? v : otherwise;
}

bool isLong(const sim::Command& c) {
  const std::string& name = c.words[0].text;
  const std::string& last = c.words.back().text;
  if (name == "frames") return numberOr(last, 0) > 600;
  if (name == "advance" || name == "advance-real") return numberOr(last, 0) > 10;
  if (name == "wait-until") {
    const bool timed = c.words.size() >= 4 && c.words[c.words.size() - 2].text == "timeout";
    return !timed || numberOr(last, 0) > 10;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::log::setPrintLevel(platform::LogLevel::Error);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kestrova-fuzz-scenario-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  inputFile = dir / "input.kss";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<sim::Command> commands;
  try {
    commands = sim::parseScenario(text, "input.kss");
  } catch (const std::exception&) {
    return 0;  // a line it cannot read: the runner reports it the same way
  }
  for (const sim::Command& c : commands)
    if (isLong(c)) return 0;
  {
    std::ofstream out(inputFile, std::ios::binary | std::ios::trunc);
    out << text;
  }
  sim::RunOptions options;
  options.contentRoot = KESTROVA_SOURCE_DIR "/content";  // dataDir empty: a store in memory
  std::ostringstream out, err;
  const int status = sim::runScenarioFile(inputFile, options, out, err);
  if (status < 0 || status > 2) std::abort();
  return 0;
}
