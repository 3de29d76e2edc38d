/*
 * Runs scenario texts that wait for scene loads and race ends or steer the autopilot, and checks
 * the exit status and a piece of stderr. Each call of run() is complete in itself: it writes the
 * text, starts the simulator through the shell, reads the error file and deletes the folder.
 * Nothing carries over between cases, so each script sets up what it needs.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs a scenario text with kestrova-sim on a scratch store; the exit status and stderr.
std::pair<int, std::string> run(const std::string& text) {
  const fs::path dir =
      fs::temp_directory_path() / ("kestrova-session-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Cases of one test share this folder name, so leftovers of an interrupted run are cleared
  // first.
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  std::ofstream(dir / "s.kss") << text;
  const std::string cmd = std::string(KESTROVA_SIM_BIN) + " script " + (dir / "s.kss").string() +
                          " --quiet --data-dir " + (dir / "data").string() + " 2>" +
                          (dir / "err").string() + " >/dev/null";
  const int st = std::system(cmd.c_str());
  std::stringstream err;
  // The error file has to be read before the folder that holds it is removed.
  err << std::ifstream(dir / "err").rdbuf();
  fs::remove_all(dir);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, err.str()};
}

TEST(SessionCommands, ErrorsAndTimeouts) {
  struct Case {
    const char* text;
    int status;
    const char* err;
  };
  // A wait that runs out of time ends with 1, a malformed command with 2. In the last case Start
  // is the first load and MainMenu the second, hence `loads == 2`.
  const Case cases[] = {
      {"load MainMenu\nwait-race-end timeout 0.5\n", 1, ":2: no end panel after 0.5 s"},
      {"load Start\nwait-load Gameplay timeout 1\n", 1,
       ":2: no load of Gameplay after 1.0 s (the scene is Start)"},
      {"wait-load Nowhere\n", 2, ":1: no scene \"Nowhere\" in the build list"},
      {"wait-race-end soon\n", 2, ":1: wait-race-end [timeout S]"},
      {"autopilot off now\n", 2, ":1: autopilot off takes no more words"},
      {"autopilot player 2\n", 2, ":1: the autopilot's pace is 0 to 1"},
      {"wait-load MainMenu timeout -1\n", 2, ":1: a timeout cannot be negative"},
      // A later start loads the menu at 8 s; a reload counts as a load.
      {"store set accepted 1\nload Start\nwait-load MainMenu timeout 9\nexpect loads == 2\n"
       "expect race == \"\"\nexpect quit == false\nexpect share count == 0\n"
       "expect link last == \"\"\nexpect toast count == 0\n",
       0, ""},
  };
  for (const Case& c : cases) {
    auto [status, err] = run(c.text);
    EXPECT_EQ(status, c.status) << c.text << err;
    EXPECT_NE(err.find(c.err), std::string::npos) << c.text << "stderr: " << err;
  }
}

}  // namespace
