#pragma once

#include <stdexcept>
#include <string>

namespace sim {

// Bad scenario input: "file:line: reason".
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(const std::string& file, int line, const std::string& why)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + why) {}
};

// An expectation that did not hold.
class ExpectationFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sim
