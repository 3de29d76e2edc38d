#pragma once
// A parsed JSON file that remembers the line of every member and array item, so errors can
// point at the line in the file.
//
// Limits: the file must be a regular file (not a FIFO, a device or a directory) of at most
// kMaxBytes, nested at most kMaxDepth objects and lists deep; anything else is a ContentError
// naming the file. Memory is linear in the file's size, whatever its shape.

#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace content {

class JsonDocument {
 public:
  static constexpr size_t kMaxBytes = 16 << 20;
  static constexpr int kMaxDepth = 64;

  // Throws ContentError for a missing or unreadable file, bad JSON or a limit passed. Comments
  // are allowed.
  static JsonDocument load(const std::filesystem::path& file, const std::string& shownName);
  // The same from text already read.
  static JsonDocument parse(const std::string& text, const std::string& shownName);

  const nlohmann::json& root() const { return root_; }
  const std::string& name() const { return name_; }
  // Line of the value at a JSON pointer ("/objects/0/name"); the nearest enclosing one known.
  int lineOf(const nlohmann::json::json_pointer& at) const;
  [[noreturn]] void fail(const nlohmann::json::json_pointer& at, const std::string& message) const;

  // One node per value: its line, found from its parent's node and its key or index. A tree
  // rather than a map of whole pointers, which would grow with the square of the depth.
  struct LineIndex {
    std::vector<int> lines;                            // by node; node 0 is the root
    std::map<std::pair<int, std::string>, int> child;  // (parent node, token) -> node
  };

 private:
  std::string name_;
  nlohmann::json root_;
  LineIndex lines_;
};

}  // namespace content
