// `kestrova --screenshot`'s race options on the program itself: a bad value or a misplaced
// option is one clear line and exit status 2, before any window opens.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Exit {
  int status = -1;
  std::string output;
};

// Runs the game through the shell with headless video and audio drivers and collects its exit
// status and text. The args are pasted unquoted into the command line, so the shell splits them
// into words and a value with spaces would need its own quotes.
Exit kestrova(const std::string& args) {
  // 2>&1 joins error output to the pipe; popen alone would capture only standard output.
  const std::string cmd =
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " KESTROVA_GAME_BIN " " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  Exit r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  // pclose waits for the program to end and returns its raw wait status, so the pipe is drained
  // first.
  const int st = ::pclose(p);
  // A program killed by a signal has no exit code, so -1 stands in and cannot pass for the
  // expected 2.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

struct Refused {
  const char* name;
  const char* args;
  const char* says;  // a part of the one line it prints
};

class ScreenshotOptionRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(ScreenshotOptionRefused, WithOneLineAndStatusTwo) {
  const Refused& c = GetParam();
  const Exit r = kestrova(c.args);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Options, ScreenshotOptionRefused,
    ::testing::Values(
        Refused{"unknown_view", "--screenshot /tmp/x.png --watch below", "--watch"},
        Refused{"negative_delay", "--screenshot /tmp/x.png --start-delay -1", "--start-delay"},
        Refused{"trace_without_screenshot", "--trace /tmp/x.csv",
                "--trace goes with --screenshot of a race"},
        Refused{"watch_with_a_menu", "--screenshot /tmp/x.png --menu garage --watch side",
                "--watch goes with --screenshot of a race"},
        Refused{"unwritable_trace",
                "--screenshot /tmp/x.png --level 1 --at 1 --trace /nonexistent/dir/t.csv",
                "cannot write /nonexistent/dir/t.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
