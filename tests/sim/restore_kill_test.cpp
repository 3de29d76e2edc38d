// A `kestrova-sim script` run that ends with status 2 is killed at random moments: before the
// store is opened, among its writes, during the restore and after. Each time the store must
// hold either the state before the run or that state with a prefix of the run's writes (so no
// write before one that landed is lost), and be healthy.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;

constexpr int kKills = 100;
constexpr int kKeys = 1000;   // in the store before the run
constexpr int kWrites = 100;  // the run's, to k0 .. k99

SettingsStore::RawValue integer(int64_t v) {
  SettingsStore::RawValue r;
  r.type = 1;  // SQLITE_INTEGER
  r.integer = v;
  return r;
}
SettingsStore::RawValue text(std::string bytes, int type = 3) {  // SQLITE_TEXT
  SettingsStore::RawValue r;
  r.type = type;
  r.bytes = std::move(bytes);
  return r;
}

// The player's store: plain keys, and values of every type SQLite has.
SettingsStore::Snapshot before() {
  SettingsStore::Snapshot rows;
  for (int i = 0; i < kKeys; ++i) rows.push_back({text("k" + std::to_string(i)), integer(i)});
  SettingsStore::RawValue real;
  real.type = 2;  // SQLITE_FLOAT
  real.real = 0.1;
  SettingsStore::RawValue null;
  null.type = 5;  // SQLITE_NULL
  rows.push_back({text("odd-big"), integer(1099511627777)});
  rows.push_back({text("odd-min"), integer(INT64_MIN)});
  rows.push_back({text("odd-real"), real});
  rows.push_back({text("odd-blob"), text(std::string("\0\xff", 2), 4)});
  rows.push_back({text("odd-null"), null});
  rows.push_back({text("odd-utf8"), text("A\xff"
                                         "B")});
  return rows;
}

SettingsStore::Snapshot sorted(SettingsStore::Snapshot rows) {
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.key.bytes < b.key.bytes; });
  return rows;
}

// The state before the run with its first `n` writes applied.
SettingsStore::Snapshot withWrites(const SettingsStore::Snapshot& base, int n) {
  SettingsStore::Snapshot rows = base;
  for (auto& row : rows) {
    const std::string& key = row.key.bytes;
    if (key[0] == 'k' && std::stoi(key.substr(1)) < n)
      row.value = integer(1000 + std::stoi(key.substr(1)));
  }
  return rows;
}

TEST(RestoreKill, AKilledStatusTwoRunLeavesTheStoreBeforeOrWithAPrefixOfItsWrites) {
  const fs::path dir =
      fs::temp_directory_path() / ("kestrova-restore-kill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path scenario = dir / "fails.kss";
  {
    std::ofstream out(scenario);
    for (int i = 0; i < kWrites; ++i) out << "store set k" << i << " " << 1000 + i << "\n";
    out << "load Nowhere\n";  // status 2: every write above is undone
  }
  const fs::path data = dir / "data";
  const fs::path file = data / SettingsStore::kFileName;
  const SettingsStore::Snapshot base = sorted(before());

  auto start = [&] {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execl(KESTROVA_SIM_BIN, KESTROVA_SIM_BIN, "script", scenario.c_str(), "--quiet", "--data-dir",
            data.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  };
  auto reset = [&] {
    fs::remove_all(data);
    ASSERT_TRUE(SettingsStore::open(file)->restore(base));
  };

  // One whole run: status 2 and the store exactly as it was.
  reset();
  const auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(start(), &status, 0);
  const auto runTime = std::chrono::steady_clock::now() - t0;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  {
    SettingsStore::Snapshot after;
    ASSERT_TRUE(SettingsStore::open(file)->snapshot(after));
    ASSERT_EQ(after, base);
  }

  std::mt19937 rng(16);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
  int untouched = 0, partial = 0, allWrites = 0, finished = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    reset();
    const pid_t pid = start();
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, span + span / 4)(rng)));
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 2);
      ++finished;
    }

    platform::LogCapture log;
    SettingsStore::Snapshot after;
    ASSERT_TRUE(SettingsStore::open(file)->snapshot(after));
    for (const auto& line : log.lines())
      ASSERT_NE(line.level, platform::LogLevel::Error) << line.text;
    int landed = -1;
    for (int n = 0; n <= kWrites && landed < 0; ++n)
      if (after == withWrites(base, n)) landed = n;
    ASSERT_GE(landed, 0) << "the store is neither as before nor the run's first writes";
    if (WIFSIGNALED(status)) {
      if (landed == 0)
        ++untouched;
      else if (landed < kWrites)
        ++partial;
      else
        ++allWrites;
    } else {
      ASSERT_EQ(landed, 0) << "a run that ended left its writes";
    }
  }
  std::printf(
      "%d kills of a status-2 run: %d before any write or after the restore, %d among "
      "its writes, %d after its last write; %d runs had ended\n",
      kKills, untouched, partial, allWrites, finished);
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

}  // namespace
