/*
 * Runs the analytics service against a temporary folder and reads back the file it writes,
 * checking the dependency answer, one JSON line per event and what happens when the file cannot be
 * written. Tests start an engine on that folder, log events through Analytics::of() and look at
 * two records: the lines on disk and the in-memory events, which keep an event even if its write
 * fails.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/analytics.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised name such as Test/0 would otherwise be taken as a folder and an entry inside
    // it. The process id below keeps runs at the same time apart.
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised names
    dir_ = fs::temp_directory_path() /
           ("kestrova-analytics-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> lines(const fs::path& folder) {
    std::ifstream in(folder / Analytics::kFileName, std::ios::binary);
    std::vector<std::string> out;
    // getline drops the newline and adds no empty entry after the last one, so the size equals the
    // number of lines written. A missing file gives an empty list.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::string bytes(const fs::path& folder) {
    std::ifstream in(folder / Analytics::kFileName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
};

enum class Folder { Writable, None, FileIsAFolder };

struct CheckCase {
  const char* what;
  Folder folder;
  DependencyStatus status;
  const char* logged;  // a line logged once, or ""
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.what;
}

class AnalyticsCheck : public AnalyticsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(AnalyticsCheck, AvailableOnlyWhenTheDataFolderTakesEventsAndAnsweredOnTheNextFrame) {
  const CheckCase c = GetParam();
  // A folder where the file belongs makes the open fail even for root, whom permissions would not
  // stop.
  if (c.folder == Folder::FileIsAFolder) fs::create_directories(dir_ / Analytics::kFileName);
  LogCapture log;
  Engine engine({1, c.folder == Folder::None ? fs::path() : dir_});
  Analytics& analytics = Analytics::of(engine);
  std::optional<DependencyStatus> got;
  int calls = 0;
  analytics.checkAndFixDependenciesAsync([&](DependencyStatus s) {
    got = s;
    ++calls;
  });
  EXPECT_FALSE(got) << "the answer comes on the next frame";
  engine.frame();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, c.status);
  engine.runFrames(3);
  EXPECT_EQ(calls, 1);

  // A second check and a few events say nothing more than the first check did.
  analytics.checkAndFixDependenciesAsync([](DependencyStatus) {});
  engine.frame();
  analytics.logEvent("e");
  analytics.logEvent("e");
  // An empty text means there is nothing to look for. Over two checks and two events the line is
  // expected once without a folder and twice with the blocked file, so it is not repeated per
  // call.
  if (*c.logged) {
    EXPECT_EQ(log.count(c.logged), c.folder == Folder::None ? 1u : 2u);
  }
  EXPECT_EQ(analytics.count("e"), 2u) << "kept for the run's report whether written or not";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, AnalyticsCheck,
    ::testing::Values(CheckCase{"writable", Folder::Writable, DependencyStatus::Available, ""},
                      CheckCase{"in memory", Folder::None,
                                DependencyStatus::UnavailableNoDataFolder, "no data folder"},
                      CheckCase{"file is a folder", Folder::FileIsAFolder,
                                DependencyStatus::UnavailableCannotWrite, "analytics: cannot"}));

TEST_F(AnalyticsTest, EachEventIsOneParseableLineAppendedAcrossRuns) {
  for (int run = 0; run < 2; ++run) {
    // Each pass destroys its engine and starts a new one on the same folder. The frame count
    // starts over, so both runs give frames 5 and 6, and the second must append for four lines to
    // be there.
    Engine engine({1, dir_});
    Analytics& analytics = Analytics::of(engine);
    engine.runFrames(5);
    analytics.logEvent("completed_level_3");
    engine.frame();
    analytics.logEvent("pausebtn_clicked3");
  }
  const auto got = lines(dir_);
  ASSERT_EQ(got.size(), 4u);
  const char* names[] = {"completed_level_3", "pausebtn_clicked3"};
  for (size_t i = 0; i < got.size(); ++i) {
    nlohmann::json j = nlohmann::json::parse(got[i], nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << got[i];
    EXPECT_EQ(j["event"], names[i % 2]);
    EXPECT_EQ(j["frame"], i % 2 == 0 ? 5 : 6);
  }
}

TEST_F(AnalyticsTest, ASeededRunWritesTheSameBytesEveryTime) {
  auto run = [](const fs::path& folder) {
    Engine engine({7, folder});
    for (int i = 0; i < 4; ++i) {
      engine.runFrames(17);
      Analytics::of(engine).logEvent("failed_level_" + std::to_string(i));
    }
  };
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  run(dir_ / "a");
  run(dir_ / "b");
  // Two missing files would compare equal too.
  EXPECT_FALSE(bytes(dir_ / "a").empty());
  EXPECT_EQ(bytes(dir_ / "a"), bytes(dir_ / "b"));
}

TEST_F(AnalyticsTest, NamesAreEscapedSoEveryLineStaysOneJsonObject) {
  // The name with a zero byte carries its length, 5, because a plain literal would end at nul. The
  // last one tries to close the object and open a second on the same line.
  const std::string names[] = {
      "quote\"inside",          "back\\slash", "new\nline",   "tab\tand\rcr",
      std::string("nul\0x", 5), "\x01\x1f",    "caf\xc3\xa9", "end\"}{\"event\":\"forged",
  };
  Engine engine({1, dir_});
  for (const auto& n : names) Analytics::of(engine).logEvent(n);
  Analytics::of(engine).logEvent("bad\xff\xfe utf8");
  const auto got = lines(dir_);
  ASSERT_EQ(got.size(), std::size(names) + 1);
  for (size_t i = 0; i < std::size(names); ++i) {
    nlohmann::json j = nlohmann::json::parse(got[i], nullptr, false);
    ASSERT_TRUE(j.is_object()) << got[i];
    EXPECT_EQ(j["event"].get<std::string>(), names[i]);
  }
  nlohmann::json last = nlohmann::json::parse(got.back(), nullptr, false);
  ASSERT_TRUE(last.is_object()) << got.back();
  // The bad bytes cannot stand in valid JSON, so just the readable start is compared; the
  // in-memory copy keeps them as given.
  EXPECT_EQ(last["event"].get<std::string>().rfind("bad", 0), 0u);
  EXPECT_EQ(Analytics::of(engine).events().back(), "bad\xff\xfe utf8");
}

TEST_F(AnalyticsTest, AFailedWriteIsLoggedNotThrownAndCollectionOffDropsEvents) {
  fs::create_directories(dir_ / Analytics::kFileName);  // the file cannot be opened
  LogCapture log;
  Engine engine({1, dir_});
  Analytics& analytics = Analytics::of(engine);
  EXPECT_NO_THROW(analytics.logEvent("homebtn_clicked2"));
  EXPECT_EQ(log.count("could not write an event"), 1u);
  EXPECT_EQ(analytics.count("homebtn_clicked2"), 1u);

  analytics.setAnalyticsCollectionEnabled(false);
  analytics.logEvent("dropped");
  EXPECT_EQ(analytics.count("dropped"), 0u);
  // Still 1: with collection off no write is attempted. The two events at the end are the failed
  // one and kept.
  EXPECT_EQ(log.count("could not write an event"), 1u);
  analytics.setAnalyticsCollectionEnabled(true);
  analytics.logEvent("kept");
  EXPECT_EQ(analytics.events().size(), 2u);
}

}  // namespace
