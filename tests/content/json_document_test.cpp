/*
 * Gives JsonDocument texts built in place and a few paths, and checks what it refuses, which line
 * it reports for a value and what it will read from disk. The limit tests compare whole messages
 * through errorOf, so the wording and the line number are both part of what callers may rely on.
 */
#include "content/json_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "content/content_error.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using Ptr = nlohmann::json::json_pointer;

std::string nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']');
}

// An empty result means the text parsed. Any other exception type passes through and fails the
// test.
std::string errorOf(const std::string& text) {
  try {
    JsonDocument::parse(text, "f.json");
  } catch (const ContentError& e) {
    return e.what();
  }
  return "";
}

TEST(JsonDocument, LimitsAreErrorsNamingTheFile) {
  EXPECT_EQ(errorOf(nested(JsonDocument::kMaxDepth)), "");
  EXPECT_EQ(errorOf(nested(JsonDocument::kMaxDepth + 1)),
            "f.json:1: bad JSON: nested deeper than 64 levels");
  EXPECT_EQ(errorOf("{\"a\":\n" + nested(100000) + "}"),
            "f.json:2: bad JSON: nested deeper than 64 levels");
  EXPECT_EQ(errorOf("{\"a\":\n\n1e400}"), "f.json:3: bad JSON: number overflow parsing '1e400'");
  EXPECT_EQ(errorOf(std::string(JsonDocument::kMaxBytes + 1, ' ')),
            "f.json:0: larger than the limit of 16777216 bytes");
}

TEST(JsonDocument, LinesOfDeepAndWideValues) {
  const std::string text =
      "{\"a\": [\n"
      "  1,\n"
      "  {\"b\":\n"
      "    [[2,\n"
      "      3]]}],\n"
      " \"a/~\": 4}";
  const JsonDocument doc = JsonDocument::parse(text, "f.json");
  EXPECT_EQ(doc.lineOf(Ptr("")), 1);
  EXPECT_EQ(doc.lineOf(Ptr("/a")), 1);
  EXPECT_EQ(doc.lineOf(Ptr("/a/0")), 2);
  EXPECT_EQ(doc.lineOf(Ptr("/a/1")), 3);
  EXPECT_EQ(doc.lineOf(Ptr("/a/1/b/0/1")), 5);
  EXPECT_EQ(doc.lineOf(Ptr("/a/1/b/0/7")), 4);  // the nearest known: its list
  // In a pointer "~1" is "/" and "~0" is "~", so this finds the key "a/~".
  EXPECT_EQ(doc.lineOf(Ptr("/a~1~0")), 6);
}

TEST(JsonDocument, OnlyRegularFilesAreRead) {
  const fs::path dir = fs::temp_directory_path() / ("kestrova-json-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // /dev/zero has no end, so a loader that read until the end would never return.
  for (const fs::path& p : {dir, fs::path("/dev/zero"), dir / "missing.json"}) {
    SCOPED_TRACE(p.string());
    EXPECT_THROW(JsonDocument::load(p, p.string()), ContentError);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace content
