// Every way a scenario run can fail ends the same way: one line "file:line: why", exit status 2
// and the store exactly as it was, whatever its values' types. Inputs beyond their limits
// (numbers out of range, files that are not regular, content nested too deep) are such
// failures, never a hang, a crash or undefined behaviour.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/settings_store.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;

// What one finished run left behind. `status` is the exit status, or -1 when the shell that ran
// the command did not exit normally.
struct SimRun {
  int status;
  std::string out;
  std::string err;
};

// Each test works in its own folder, named after the process and the test, so tests running in
// parallel never share a store. A test calls script() or run(), then expectFailure(), which
// compares the store with `before_` as SetUp saved it.
class ScenarioFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kestrova-failure-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    // A player's store with values of every SQLite type.
    SettingsStore::Snapshot rows;
    // Fills every field whatever the type; `type` holds SQLite's code: 1 integer, 2 float, 3 text,
    // 4 blob, 5 null.
    auto raw = [](int type, int64_t i, double d, std::string bytes) {
      SettingsStore::RawValue v;
      v.type = type;
      v.integer = i;
      v.real = d;
      v.bytes = std::move(bytes);
      return v;
    };
    auto key = [&](const char* k) { return raw(3, 0, 0, k); };
    // The values are ones a careless restore would change: 2^40 + 1 and INT64_MIN do not fit in 32
    // bits, the blob starts with a zero byte (hence its explicit length of 2), and "Ann\xff" is
    // not valid UTF-8.
    rows = {{key("PlayerCash"), raw(1, 250, 0, "")},
            {key("big"), raw(1, (int64_t{1} << 40) + 1, 0, "")},
            {key("blob"), raw(4, 0, 0, std::string("\0\x01", 2))},
            {key("min"), raw(1, INT64_MIN, 0, "")},
            {key("null"), raw(5, 0, 0, "")},
            {key("playername"), raw(3, 0, 0, "Ann\xff")},
            {key("real"), raw(2, 0, 2.5, "")}};
    ASSERT_TRUE(store()->restore(rows));
    // Read back from the store instead of copied from `rows`, so that the later check compares two
    // snapshots and does not depend on the order of the rows above.
    ASSERT_TRUE(store()->snapshot(before_));
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Opens the store anew on each call. Callers use the result within one statement, so the handle
  // is gone before a run starts on the same file.
  std::unique_ptr<SettingsStore> store() {
    return SettingsStore::open(dir_ / "data" / SettingsStore::kFileName);
  }
  SimRun script(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before the run reads it.
    std::ofstream(dir_ / "s.kss") << text;
    return run((dir_ / "s.kss").string());
  }
  SimRun run(const std::string& scenario, const std::string& as = "") {
    // `as` is put in front of the command unchanged and so must end with a space. popen carries
    // only stdout, which is why stderr goes to a file that is read afterwards.
    const std::string cmd = as + std::string(KESTROVA_SIM_BIN) + " script '" + scenario +
                            "' --quiet --data-dir " + (dir_ / "data").string() + " 2>" +
                            (dir_ / "err").string();
    SimRun r{};
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // The output has been read to its end by now, so the run cannot be stuck on a full pipe while
    // pclose waits for it. pclose returns a wait status, which has to be unpacked: an exit with 2
    // is not the number 2 here.
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(dir_ / "err");
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
  }
  // Status 2, one line holding `reason` (beside the game's log lines, "[W] ..."), and the store
  // byte for byte as before.
  void expectFailure(const SimRun& r, const std::string& reason) {
    EXPECT_EQ(r.status, 2) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.err);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("[", 0) != 0) lines.push_back(line);
    // An ASSERT, because `lines[0]` is read next and must exist.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(reason), std::string::npos) << "stderr: " << r.err;
    SettingsStore::Snapshot after;
    ASSERT_TRUE(store()->snapshot(after));
    EXPECT_EQ(after, before_) << "the store was not restored";
  }

  fs::path dir_;
  SettingsStore::Snapshot before_;
};

TEST_F(ScenarioFailure, NumbersOutOfRangeAreErrorsWithFileAndLine) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // 18446744073709551615 is 2^64 - 1, the largest seed, so the number one above it is the first
  // refused. The same 2^64 - 1 is too large for `store set`, whose integers have 32 bits.
  const Case cases[] = {
      {"seed -1", ":2: a seed is a whole number from 0 to 18446744073709551615"},
      {"seed 1e30", ":2: a seed is a whole number"},
      {"seed 18446744073709551616", ":2: a seed is a whole number"},
      {"device memory 1e20", ":2: device memory (MB) is 0 to 2147483647"},
      {"timescale 1e300", ":2: the time scale is 0 to 100"},
      {"advance 1e9", ":2: advance takes at most 1800 s"},
      {"wait-until time > 5 timeout 1e9", ":2: a timeout (s) is 0 to 1800"},
      {"axis Horizontal 1e300", ":2: an axis is -1 to 1"},
      {"tilt 1e300 0 -1", ":2: a tilt (g) is -100 to 100"},
      {"ad delay rewarded 1e300", ":2: an ad load delay (s) is 0 to 1800"},
      {"store set PlayerCash 18446744073709551615", ":2: store integers are 32-bit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    expectFailure(script(std::string("store set PlayerCash 9\n") + c.line + "\n"),
                  std::string("s.kss") + c.reason);
  }
}

TEST_F(ScenarioFailure, FieldValuesBeyondTheirTypeAreErrors) {
  // 1e300 fits in a double, so it is read as a number and refused only when it meets the field.
  const SimRun r = script(
      "store set PlayerCash 9\nopen examples/showcase.json\n"
      "set /Canvas/Fuel Image.fillAmount 1e300\n");
  expectFailure(r, "s.kss:3: Image.fillAmount: 1e+300 is out of range");
  // The position is on the third line of this text, hence ":3". 1e39 is above the largest float,
  // about 3.4e38, but well within a double.
  std::ofstream(dir_ / "far.json") << "{\"objects\": [\n{\"name\": \"a\",\n"
                                      "\"position\": [0, 1e39, 0]}]}";
  expectFailure(script("store set PlayerCash 9\nopen far.json\n"),
                "far.json:3: 1e+39 is out of range for a float");
  // 4294967296 is 2^32, which cut to 32 bits would be 0, a valid layer. The range therefore has to
  // be checked before the value is narrowed.
  std::ofstream(dir_ / "layer.json") << "{\"objects\": [{\"name\": \"a\", \"layer\": 4294967296}]}";
  expectFailure(script("store set PlayerCash 9\nopen layer.json\n"),
                "layer.json:1: \"layer\" is a whole number from 0 to 31");
}

TEST_F(ScenarioFailure, ErrorsOfEveryKindGoThroughTheSamePath) {
  // A number beyond a double, in content.
  std::ofstream(dir_ / "huge.json") << "{\"objects\": [\n{\"name\": \"a\", \"layer\": 1e400}]}";
  // 1e400 is beyond the largest double, about 1.8e308, so the JSON reader itself fails, before any
  // field is looked at.
  expectFailure(script("store set PlayerCash 9\nopen huge.json\n"),
                "huge.json:2: bad JSON: number overflow");
  // A file name longer than the system allows.
  expectFailure(script("store set PlayerCash 9\nopen " + std::string(300, 'x') + ".json\n"),
                ":0: cannot read the file");
}

TEST_F(ScenarioFailure, InvalidUtf8InTheStoreIsEscapedInADump) {
  // The dump is taken while the write is in force and shows 9; the failing `load` then has it
  // undone, so the same run also shows the store restored to 250.
  const SimRun r = script("store set PlayerCash 9\ndump store\nload Nowhere\n");
  expectFailure(r, "s.kss:3: no scene \"Nowhere\"");
  // In this raw string both backslashes are real characters: JSON's escape for one backslash. The
  // dumped text is thus Ann, a backslash and xFF.
  EXPECT_NE(r.out.find(R"("playername":"Ann\\xFF")"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("PlayerCash":9)"), std::string::npos) << r.out;
}

// A store the run cannot write (root may write anything, so the run is nobody's then) is said in
// one line, and the run does not start.
TEST_F(ScenarioFailure, AReadOnlyStoreIsRefusedWithOneLine) {
  const fs::path file = dir_ / "data" / SettingsStore::kFileName;
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::ofstream(dir_ / "s.kss") << "store set PlayerCash 999\n";
  fs::permissions(dir_, fs::perms::all);
  const std::string as =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const SimRun r = run((dir_ / "s.kss").string(), as);
  expectFailure(r, "is read-only: progress will not be saved");
  // Reached even when a check in expectFailure fails, since an ASSERT there returns only from that
  // method.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ScenarioFailure, OnlyRegularFilesAreRead) {
  // Opening a fifo that has no writer normally blocks, and /dev/zero never ends, so a run that
  // read them like plain files would hang.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.kss");
  for (const std::string& scenario :
       {(dir_ / "fifo").string(), (dir_ / "folder.kss").string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(scenario);
    expectFailure(run(scenario), scenario + ":0: the scenario is not a regular file");
  }
  // The same three paths again, now opened as content by a regular scenario, so there is also a
  // write to undo.
  for (const std::string& content :
       {(dir_ / "fifo").string(), std::string("/dev/zero"), (dir_ / "folder.kss").string()}) {
    SCOPED_TRACE(content);
    expectFailure(script("store set PlayerCash 9\nopen " + content + "\n"),
                  content + ":0: not a regular file");
  }
}

TEST_F(ScenarioFailure, ContentNestedTooDeeplyNamesTheFile) {
  // The brackets sit inside three outer levels (object, array, object), so depth 65 makes 68
  // levels in all. The large depths would exhaust the stack of a parser that recursed without a
  // limit.
  for (int depth : {65, 5000, 100000}) {
    SCOPED_TRACE(depth);
    std::string text = "{\"objects\": [{\"name\": \"a\", \"$comment\": ";
    for (int i = 0; i < depth; ++i) text += "[";
    for (int i = 0; i < depth; ++i) text += "]";
    text += "}]}";
    std::ofstream(dir_ / "deep.json") << text;
    expectFailure(script("store set PlayerCash 9\nopen deep.json\n"),
                  "deep.json:1: bad JSON: nested deeper than 64 levels");
  }
}

}  // namespace
