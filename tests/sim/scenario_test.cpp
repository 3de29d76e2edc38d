/*
 * Runs the simulator as a separate process on small scenarios and checks its exit status, its
 * output and the settings store it leaves. script() saves a text and hands it to runSim(), which
 * collects the results; store() opens the same data folder, to seed it before a run or read it
 * after. Status 1 stands for a failed expectation or a timeout, and status 2 for bad input. The
 * difference matters for the store: a failed expectation keeps earlier writes, bad input undoes
 * them. Scenarios from the documentation and the content folder are run as well.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/store/settings_store.h"

namespace {

namespace fs = std::filesystem;

// `status` is -1 when the shell did not exit normally, a value no expected status equals.
struct SimRun {
  int status;
  std::string out;
  std::string err;
};

// The scratch folder carries the process id and the test name, so parallel tests stay apart. Only
// script() adds `--data-dir` by itself; a test that calls runSim() directly has to pass it to use
// the scratch store.
class Sim : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kestrova-sim-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  SimRun script(const std::string& text, const std::string& name = "s.kss") {
    std::ofstream(dir_ / name) << text;
    return runSim("script " + (dir_ / name).string() + " --quiet --data-dir " +
                  (dir_ / "data").string());
  }
  // The shell splits `args` into words, so one string can hold several arguments. stderr goes
  // through a file because popen carries only stdout.
  SimRun runSim(const std::string& args) {
    std::string cmd = std::string(KESTROVA_SIM_BIN) + " " + args + " 2>" + (dir_ / "err").string();
    SimRun r{};
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // Called only after stdout was read to its end, so the run cannot be blocked on a full pipe.
    // The result is a wait status and has to be unpacked.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(dir_ / "err");
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
  }
  std::unique_ptr<platform::SettingsStore> store() {
    return platform::SettingsStore::open(dir_ / "data" / platform::SettingsStore::kFileName);
  }
  fs::path dir_;
};

TEST_F(Sim, EveryDocumentedExampleRunsWithItsExitStatus) {
  std::ifstream doc(KESTROVA_SOURCE_DIR "/docs/scenarios.md");
  std::stringstream ss;
  ss << doc.rdbuf();
  std::string text = ss.str();
  // The lazy match stops at the first closing fence, so two examples are not taken as one;
  // `[\s\S]` is used because a dot does not match a line break.
  std::regex block("```kss\n([\\s\\S]*?)```");
  int count = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), block), end; it != end; ++it) {
    std::string body = (*it)[1];
    std::smatch m;
    // An example without an "# exits with N: reason" comment must end with 0. Its reason stays
    // empty, and an empty text is found in any stderr.
    int want = 0;
    std::string reason;
    if (std::regex_search(body, m, std::regex("# exits with (\\d): ([^\n]*)"))) {
      want = std::stoi(m[1]);
      reason = m[2];
    }
    // Each example starts without a data folder, so none can lean on what the one before it
    // stored.
    fs::remove_all(dir_ / "data");
    SimRun r = script(body, "example" + std::to_string(count++) + ".kss");
    EXPECT_EQ(r.status, want) << body << "\n" << r.err;
    EXPECT_NE(r.err.find(reason), std::string::npos) << body << "\n" << r.err;
  }
  // Guards against a pattern that matches nothing, when the loop would pass without running any
  // example.
  EXPECT_GE(count, 4);
}

TEST_F(Sim, ExitStatusesAndTheirOneLineReasons) {
  struct Case {
    const char* text;
    int status;
    const char* err;  // expected on stderr, after the file name
  };
  const Case cases[] = {
      {"frames 1\n", 0, ""},
      {"store set levels 2\nexpect store levels == 3\n", 1,
       ":2: expect failed: store levels is 2, wanted == 3"},
      {"frames 1\njump 3\n", 2, ":2: unknown command \"jump\""},
      {"frames\n", 2, ":1: wrong number of words for \"frames\""},
      {"frames two\n", 2, ":1: \"two\" is not a number"},
      {"store set a \"unclosed\n", 2, ":1: a text is missing its closing quote"},
      {"open examples/showcase.json\nexpect /Canvas/Nope active == true\n", 2,
       ":2: no object at \"/Canvas/Nope\""},
      {"open examples/showcase.json\ncall /Canvas/Title Text.explode\n", 2,
       ":2: Text has no operation \"explode\""},
      {"open examples/showcase.json\nset /Canvas/Fuel Image.fillAmount \"full\"\n", 2,
       ":2: Image.fillAmount: expected a number"},
      {"timescale 0\nadvance 1\n", 2, ":2: game time is stopped"},
      {"open examples/showcase.json\nwait-until /Canvas/Muted active == true timeout 0.5\n", 1,
       ":2: timed out after 0.5 s"},
      {"load Nowhere\n", 2, ":1: no scene \"Nowhere\" in the build list"},
  };
  for (const Case& c : cases) {
    SimRun r = script(c.text);
    EXPECT_EQ(r.status, c.status) << c.text << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.text << "stderr: " << r.err;
    if (c.status != 0) {
      // Counting line ends proves the reason is one whole line with nothing beside it. A run with
      // status 0 is not held to this.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

TEST_F(Sim, BadInputLeavesTheStoreAsItWas) {
  store()->setInt("levels", 4);
  SimRun r = script(
      "store set levels 9\nstore set playername Ann\nstore erase-all\nset /Ghost active true\n");
  EXPECT_EQ(r.status, 2);
  auto s = store();
  EXPECT_EQ(s->getInt("levels"), 4);
  EXPECT_FALSE(s->hasKey("playername"));
  EXPECT_EQ(s->entries().size(), 1u);
}

// A failed expectation ends with status 1, not 2, and so the 9 written before it stays.
TEST_F(Sim, AFailedExpectationKeepsTheWritesBeforeIt) {
  SimRun r = script("store set levels 9\nexpect store levels == 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(store()->getInt("levels"), 9);
}

TEST_F(Sim, BadContentIsReportedWithFileAndLine) {
  std::ofstream(dir_ / "broken.json")
      << "{\"objects\": [\n  {\"name\": \"a\", \"components\": [{\"type\": \"Nope\"}]}]}";
  SimRun r = script("store set levels 1\nopen broken.json\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("broken.json:2: unknown component type \"Nope\""), std::string::npos)
      << r.err;
  // The store was empty before the run, so levels reads as 0 once the write of 1 is undone.
  EXPECT_EQ(store()->getInt("levels"), 0);
}

TEST_F(Sim, DumpsAreJsonLinesAndTheSeedReplays) {
  SimRun r = script("open examples/showcase.json\ndump object /Canvas/Fuel\ndump store\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_NE(first.find("\"dump\":\"object\""), std::string::npos);
  EXPECT_NE(first.find("\"fillAmount\":0.25"), std::string::npos) << first;
  EXPECT_NE(first.find("\"path\":\"/Canvas/Fuel\""), std::string::npos);
  // `line` is the line of the dump command in the script, the third here. The whole line is
  // compared, so order and spacing count as well.
  EXPECT_EQ(second, R"({"dump":"store","line":3,"value":{}})");
  // Neither script sets a seed, yet the second run must give the same output, byte for byte.
  SimRun again = script("open examples/showcase.json\ndump object /Canvas/Fuel\ndump store\n");
  EXPECT_EQ(again.out, r.out);
}

TEST_F(Sim, CommandLineErrorsExitWithTwo) {
  EXPECT_EQ(runSim("").status, 2);
  EXPECT_EQ(runSim("script").status, 2);
  EXPECT_EQ(runSim("script /no/such/file.kss --quiet").status, 2);
}

}  // namespace

namespace {

// The folder is listed in no fixed order, so each scenario gets an empty store and must pass
// without the others.
TEST_F(Sim, EveryShippedScenarioRunsCleanly) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(KESTROVA_SOURCE_DIR "/content/scenarios")) {
    if (entry.path().extension() != ".kss") continue;
    ++count;
    fs::remove_all(dir_ / "data");
    SimRun r = runSim("script " + entry.path().string() + " --quiet --data-dir " +
                      (dir_ / "data").string());
    EXPECT_EQ(r.status, 0) << entry.path() << "\n" << r.err;
  }
  EXPECT_GE(count, 2);
}

}  // namespace
