#pragma once
// A parsed JSON file that remembers the line of every member and array item, so errors can
// point at the line in the file.

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace content {

class JsonDocument {
 public:
  // Throws ContentError for a missing file or bad JSON. Comments are allowed.
  static JsonDocument load(const std::filesystem::path& file, const std::string& shownName);

  const nlohmann::json& root() const { return root_; }
  const std::string& name() const { return name_; }
  // Line of the value at a JSON pointer ("/objects/0/name"); the nearest enclosing one known.
  int lineOf(const nlohmann::json::json_pointer& at) const;
  [[noreturn]] void fail(const nlohmann::json::json_pointer& at, const std::string& message) const;

 private:
  std::string name_;
  nlohmann::json root_;
  std::map<std::string, int> lines_;
};

}  // namespace content
