/*
 * Checks two escaping functions against one table, then checks that a log line built from hostile
 * text stays a single valid line.
 */
#include "platform/core/text_escape.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace platform {
namespace {

TEST(TextEscape, InvalidUtf8AndControlsBecomeHexAndValidTextStays) {
  struct Case {
    std::string in;
    // Only malformed bytes change in this column; tabs, newlines and other controls pass through.
    std::string utf8;      // escapeInvalidUtf8
    // This column also escapes control characters, those encoded in two bytes, and the line
    // separator U+2028.
    std::string controls;  // escapeControls
  };
  // One literal is split after \xff because a hex escape takes in every hex digit that follows,
  // and "b" is one. The last row gives its length, as the string would otherwise end at the NUL.
  const Case cases[] = {
      {"plain ascii", "plain ascii", "plain ascii"},
      {"värde ✓ 🏍️", "värde ✓ 🏍️", "värde ✓ 🏍️"},
      {"a\xff"
       "b",
       "a\\xFFb", "a\\xFFb"},
      {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},                              // overlong "/"
      {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},                // a surrogate
      {"\xe2\x82", "\\xE2\\x82", "\\xE2\\x82"},                              // cut short
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"tab\tline\nesc\x1b", "tab\tline\nesc\x1b", "tab\\x09line\\x0Aesc\\x1B"},
      {"del\x7f", "del\x7f", "del\\x7F"},
      {"c1\xc2\x9b", "c1\xc2\x9b", "c1\\xC2\\x9B"},
      {"ls\xe2\x80\xa8", "ls\xe2\x80\xa8", "ls\\xE2\\x80\\xA8"},
      {std::string("nul\0", 4), std::string("nul\0", 4), "nul\\x00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controls);
    EXPECT_EQ(escapeInvalidUtf8(c.in), c.utf8);
    EXPECT_EQ(escapeControls(c.in), c.controls);
  }
}

TEST(TextEscape, LogLinesAreOneLineOfValidText) {
  LogCapture log;
  log::warn("from outside: {}", "a\r\n\x1b]0;title\x07\xff");
  ASSERT_EQ(log.lines().size(), 1u);
  // The carriage return, newline, escape, bell and stray byte each become four visible characters.
  EXPECT_EQ(log.lines()[0].text, "from outside: a\\x0D\\x0A\\x1B]0;title\\x07\\xFF");
}

}  // namespace
}  // namespace platform
