/*
 * Checks which URLs Links::open() accepts and how the desktop opener starts its program. Accepted
 * URLs are recorded in opened(); refused ones leave one warning, bounded in length and with
 * control bytes escaped. The opener is tested separately, with a small script in place of a
 * browser that writes down the arguments it gets.
 */
#include "platform/services/links.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(Links, OpensOnlyHttpAndHttpsUrlsThatParse) {
  struct Case {
    std::string url;
    bool opened;
  };
  // The long rows test the limit on both sides: their prefix has 20 characters, so 2048 - 20 more
  // make 2048, accepted, and 2048 - 19 make 2049, refused. Two literals are broken before a b
  // because b is a hex digit and would be read as part of the escape.
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.kestrova.trailblaze", true},
      {"HTTP://Example.com", true},
      {"http://example.com:8080/a/b?x=1#top", true},
      {"https://[2001:db8::1]:443/path", true},
      {"https://example.com/caf%C3%A9", true},
      {"https://example.com/a+b,c=d~e_f.g-h", true},
      {"ftp://example.com/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://user:pw@example.com/", false},
      {"https://example.com:/", false},
      {"https://example.com:99999/", false},
      {"https://exa_mple.com/", false},
      {"https://[zz::1]/", false},
      {"https://example.com/%zz", false},
      {"https://example.com/%4", false},
      // Shell metacharacters and what is not a URL character at all.
      {"http://x;rm${IFS}-rf${IFS}~", false},
      {"https://example.com/$(reboot)", false},
      {"https://example.com/`id`", false},
      {"https://example.com/a|b", false},
      {"https://example.com/?a=1&b=2", false},
      {"https://example.com/a>b", false},
      {"https://example.com/it's", false},
      {"https://example.com/a*b", false},
      {"https://example.com/a!b", false},
      {"https://example.com/a\\b", false},
      {"https://example.com/a b", false},
      {"https://example.com/\"q\"", false},
      {"https://example.com/{x}", false},
      {"https://example.com/a\xc2\xa0"
       "b",
       false},  // non-breaking space
      {"https://example.com/a\xe2\x80\xa8"
       "b",
       false},                              // U+2028
      {"https://example.com/\xff", false},  // not UTF-8
      {"https://example.com/\x1b[2J", false},
      {"https://example.com/a\rb", false},
      {std::string("https://example.com/a\0b", 23), false},
      {"https://example.com/" + std::string(2048 - 20, 'a'), true},
      {"https://example.com/" + std::string(2048 - 19, 'a'), false},
      {"https://example.com/" + std::string(1 << 20, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 80));
    Links links;
    LogCapture log;
    EXPECT_EQ(links.open(c.url), c.opened) << Links::problem(c.url);
    EXPECT_EQ(links.opened().size(), c.opened ? 1u : 0u);
    if (!c.opened) {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
      EXPECT_LE(log.lines()[0].text.size(), 1000u);
    }
  }
}

TEST(Links, RefusedLinksAreLoggedWithControlBytesEscaped) {
  Links links;
  LogCapture log;
  links.open("https://example.com/\x1b[31mred\r\nforged line\x07\xff");
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& text = log.lines()[0].text;
  // Plain char may be signed, and a byte such as 0xFF would then be negative and count as below
  // 0x20.
  for (const char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << text;
  EXPECT_THAT(text, HasSubstr("\\x1B[31mred\\x0D\\x0Aforged line\\x07\\xFF"));
}

// The opener gets the link as one argument, with no shell to read it.
TEST(Links, DesktopOpenerPassesTheLinkAsOneArgument) {
  const fs::path dir = fs::temp_directory_path() / ("kestrova-links-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path program = dir / "fake-open";
  const fs::path out = dir / "args";
  {
    // The block closes the script before it is started: until then its text may sit in the buffer,
    // and Linux refuses to execute a file that is open for writing.
    std::ofstream script(program);
    // Writes the number of arguments and then the first one, so a link split in two would show a
    // count other than 1.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  const std::string url = "https://example.com/a;b?c=$d#e";  // what a shell would split
  const pid_t pid = spawnOpener(program.string(), url);
  ASSERT_GT(pid, 0);
  int status = 0;
  // The opener can return while the script still runs; waiting makes sure the output file is
  // complete before it is read.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n" + url + "\n");

  LogCapture log;
  // A program that cannot be started is reported at once by -1 and one log line, not by a child
  // that exits later.
  EXPECT_EQ(spawnOpener((dir / "missing").string(), url), -1);
  EXPECT_EQ(log.lines().size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
