#pragma once

#include <stdexcept>
#include <string>

namespace content {

// Bad content: names the file, the line and what is wrong ("file:line: message").
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
        file_(std::move(file)),
        line_(line) {}
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

}  // namespace content
