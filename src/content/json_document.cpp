#include "content/json_document.h"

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
  int* line = nullptr;

  reference operator*() const { return *p; }
  LineCountingIterator& operator++() {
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

// Records the line of each value by its JSON pointer.
class LineRecorder : public nlohmann::json_sax<json> {
 public:
  LineRecorder(const int& line, std::map<std::string, int>& out) : line_(line), out_(out) {}

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override {
    value();
    stack_.push_back({path(), false, 0, {}});
    return true;
  }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    f.key = escape(k);
    out_[f.path + "/" + f.key] = line_;
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    value();
    stack_.push_back({path(), true, -1, {}});
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  struct Frame {
    std::string path;
    bool array;
    int index;
    std::string key;
  };
  static std::string escape(const std::string& k) {
    std::string out;
    for (char c : k) {
      if (c == '~')
        out += "~0";
      else if (c == '/')
        out += "~1";
      else
        out += c;
    }
    return out;
  }
  // Pointer of the value that starts now.
  std::string path() const {
    if (stack_.empty()) return "";
    const Frame& f = stack_.back();
    return f.path + "/" + (f.array ? std::to_string(f.index) : f.key);
  }
  bool value() {
    if (!stack_.empty() && stack_.back().array) {
      ++stack_.back().index;
      out_[path()] = line_;
    }
    return true;
  }

  const int& line_;
  std::map<std::string, int>& out_;
  std::vector<Frame> stack_;
};

}  // namespace

JsonDocument JsonDocument::load(const std::filesystem::path& file, const std::string& shownName) {
  JsonDocument doc;
  doc.name_ = shownName;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(shownName, 0, "cannot read the file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  try {
    doc.root_ = json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    // The parser's message carries the line and column; keep only that part.
    int line = 1;
    size_t upto = std::min<size_t>(e.byte, text.size());
    for (size_t i = 0; i + 1 < upto; ++i) line += text[i] == '\n';
    std::string what = e.what();
    size_t cut = what.find("syntax error");
    throw ContentError(shownName, line,
                       "bad JSON: " + (cut == std::string::npos ? what : what.substr(cut)));
  }
  int line = 1;
  LineRecorder recorder(line, doc.lines_);
  json::sax_parse(LineCountingIterator{text.data(), &line},
                  LineCountingIterator{text.data() + text.size(), &line}, &recorder,
                  nlohmann::detail::input_format_t::json, true, true);
  doc.lines_[""] = 1;
  return doc;
}

int JsonDocument::lineOf(const json::json_pointer& at) const {
  json::json_pointer p = at;
  for (;;) {
    auto it = lines_.find(p.to_string());
    if (it != lines_.end()) return it->second;
    if (p.empty()) return 1;
    p = p.parent_pointer();
  }
}

void JsonDocument::fail(const json::json_pointer& at, const std::string& message) const {
  throw ContentError(name_, lineOf(at), message);
}

}  // namespace content
