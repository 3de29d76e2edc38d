#pragma once
// Scenarios: small scripts that drive a headless game the way a player's session runs, and
// check what it did. The language is documented in docs/scenarios.md.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

struct Token {
  std::string text;
  bool quoted = false;  // was "..." (always a text)
};

struct Command {
  int line = 0;
  std::vector<Token> words;
};

// Throws ScenarioError (exit status 2) on a line it cannot read.
std::vector<Command> parseScenario(const std::string& text, const std::string& fileName);

// The largest scenario file read, in bytes.
constexpr size_t kMaxScenarioBytes = 1 << 20;

struct RunOptions {
  std::filesystem::path contentRoot;
  std::filesystem::path dataDir;
  uint64_t seed = 1;
};

// 0: every expectation held; 1: an expectation failed; 2: bad input (scenario or content) or
// any other error: one line on `err` ("file:line: why"), and the store as it was before the run.
int runScenarioFile(const std::filesystem::path& file, const RunOptions& options, std::ostream& out,
                    std::ostream& err);

}  // namespace sim
