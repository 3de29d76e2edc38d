/*
 * Reads JSON text in two passes: a SAX pass that checks syntax and depth while noting lines, then
 * an ordinary parse that builds the value tree. One line counter links the parts of the first
 * pass: the iterator raises it as the parser moves on, and the recorder reads it at each event to
 * fill an index of nodes. Later a JSON pointer is walked through that index to put a line on an
 * error. Bad JSON leaves as ContentError, not as the parser's own exception.
 */
#include "content/json_document.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "content/content_error.h"

namespace content {

using nlohmann::json;

namespace {

// Counts newlines as the parser consumes characters, so SAX events know their line.
struct LineCountingIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* p = nullptr;
  // Copies of the iterator share this counter, so the text must be walked just once per count;
  // advancing a second copy would count the same newlines again.
  int* line = nullptr;

  reference operator*() const { return *p; }
  LineCountingIterator& operator++() {
    // The count rises as a newline is stepped past, so the newline itself still belongs to the
    // line it ends.
    if (*p == '\n') ++*line;
    ++p;
    return *this;
  }
  LineCountingIterator operator++(int) {
    LineCountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const LineCountingIterator& o) const { return p == o.p; }
  bool operator!=(const LineCountingIterator& o) const { return p != o.p; }
};

// Records the line of each value in the index, and stops at the depth limit or the first error
// (keeping its line and message).
class LineRecorder : public nlohmann::json_sax<json> {
 public:
  LineRecorder(const int& line, JsonDocument::LineIndex& out) : line_(line), out_(out) {
    out_.lines.push_back(1);
  }

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(false); }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    // The node is made at the key, so a member's line is that of its key even when the value
    // starts further down; here() then returns this node.
    f.member = node(f.node, k);
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    errorLine = line_;
    error = e.what();
    return false;
  }

  int errorLine = 0;
  std::string error;  // empty: no error

 private:
  struct Frame {
    int node;
    bool array;
    int index;   // of the next item
    int member;  // node of the member whose key came last
  };
  int node(int parent, const std::string& token) {
    const int made = static_cast<int>(out_.lines.size());
    out_.lines.push_back(line_);
    // A repeated key replaces the earlier entry, matching the parsed tree, where the last
    // duplicate wins.
    out_.child[{parent, token}] = made;
    return made;
  }
  // Node of the value that starts now.
  int here() {
    // In {"a": [5, 6]} the outer object is node 0, "a" gets node 1 from its key, and the items
    // become nodes 2 and 3 under the tokens "0" and "1".
    if (stack_.empty()) return 0;
    Frame& f = stack_.back();
    return f.array ? node(f.node, std::to_string(f.index++)) : f.member;
  }
  bool value() {
    here();
    return true;
  }
  bool open(bool array) {
    // Tested before the push: with a limit of 64 the 64th level still opens, and the 65th returns
    // false, which ends the pass.
    if (static_cast<int>(stack_.size()) >= JsonDocument::kMaxDepth) {
      errorLine = line_;
      error = "nested deeper than " + std::to_string(JsonDocument::kMaxDepth) + " levels";
      return false;
    }
    // here() runs before the push, while the parent's frame is still on top.
    stack_.push_back({here(), array, 0, 0});
    return true;
  }

  const int& line_;
  JsonDocument::LineIndex& out_;
  std::vector<Frame> stack_;
};

// The parser's message without its "[json.exception...]" and position prefixes.
std::string plainMessage(const std::string& what) {
  std::string out = what;
  if (size_t cut = out.find("] "); out.rfind("[json.exception", 0) == 0 && cut != std::string::npos)
    out = out.substr(cut + 2);
  if (size_t cut = out.find("syntax error"); cut != std::string::npos) out = out.substr(cut);
  return out;
}

}  // namespace

JsonDocument JsonDocument::load(const std::filesystem::path& file, const std::string& shownName) {
  // A FIFO or a device could block or never end, and a directory reads as nothing.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status))
    throw ContentError(shownName, 0, "cannot read the file");
  if (!std::filesystem::is_regular_file(status))
    throw ContentError(shownName, 0, "not a regular file");
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) throw ContentError(shownName, 0, "cannot read the file: " + ec.message());
  if (size > kMaxBytes)
    throw ContentError(shownName, 0,
                       "larger than the limit of " + std::to_string(kMaxBytes) + " bytes");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(shownName, 0, "cannot read the file");
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // Fewer bytes may arrive than the size promised, and the unread tail of zeros must not reach the
  // parser.
  text.resize(static_cast<size_t>(in.gcount()));
  return parse(text, shownName);
}

JsonDocument JsonDocument::parse(const std::string& text, const std::string& shownName) {
  JsonDocument doc;
  doc.name_ = shownName;
  if (text.size() > kMaxBytes)
    throw ContentError(shownName, 0,
                       "larger than the limit of " + std::to_string(kMaxBytes) + " bytes");
  // Lines, limits and errors first, so the tree is only built from text that passes.
  int line = 1;
  LineRecorder recorder(line, doc.lines_);
  const bool ok = json::sax_parse(LineCountingIterator{text.data(), &line},
                                  LineCountingIterator{text.data() + text.size(), &line}, &recorder,
                                  nlohmann::detail::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/true);
  if (!ok) {
    throw ContentError(
        shownName, std::max(1, recorder.errorLine),
        recorder.error.empty() ? "bad JSON" : "bad JSON: " + plainMessage(recorder.error));
  }
  try {
    doc.root_ = json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    throw ContentError(shownName, 1, "bad JSON: " + plainMessage(e.what()));
  }
  return doc;
}

int JsonDocument::lineOf(const json::json_pointer& at) const {
  // Walk down from the root as far as the index knows the path.
  std::vector<std::string> tokens;
  // Tokens are collected from the leaf upwards, hence the reverse walk below.
  for (json::json_pointer p = at; !p.empty(); p = p.parent_pointer()) tokens.push_back(p.back());
  int node = 0;
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    const auto found = lines_.child.find({node, *it});
    // With only /a/0 and /a/1 known, /a/7 stops at the node of "a" and yields its line.
    if (found == lines_.child.end()) break;
    node = found->second;
  }
  // The index is empty in a document that was never parsed; parsing adds at least the root.
  return lines_.lines.empty() ? 1 : lines_.lines[static_cast<size_t>(node)];
}
void JsonDocument::fail(const json::json_pointer& at, const std::string& message) const {
  throw ContentError(name_, lineOf(at), message);
}

}  // namespace content
