// Children writing the store are killed at random moments; after each kill the file must pass
// SQLite's integrity check, open without being moved aside, and hold every acknowledged write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr int kKeys = 8;

bool readFull(int fd, void* out, size_t size) {
  auto* bytes = static_cast<char*>(out);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

std::string integrity(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    verdict = sqlite3_step(stmt) == SQLITE_ROW
                  ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                  : sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return verdict;
}

// The child's acknowledgement: key index and the value written, sent after the write returned.
struct Ack {
  int key;
  int value;
};

TEST(StoreKill, EveryKillLeavesAHealthyFileWithEveryAcknowledgedWrite) {
  const fs::path dir = fs::temp_directory_path() / ("kestrova-kill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / SettingsStore::kFileName;
  std::mt19937 rng(20261224);
  // Last acknowledged value per key, over all children: each child goes on from there.
  std::vector<int> acked(kKeys, 0);
  int counter = 0;
  long totalAcks = 0;

  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int start = counter;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      try {
        auto store = SettingsStore::open(file);
        for (int i = start + 1; i < INT_MAX; ++i) {
          const int key = i % kKeys;
          // Ints and texts alike, and now and then a key changes type.
          if (i % 3 == 0)
            store->setString("k" + std::to_string(key), std::to_string(i));
          else
            store->setInt("k" + std::to_string(key), i);
          const Ack ack{key, i};
          if (write(fds[1], &ack, sizeof ack) != sizeof ack) _exit(1);
        }
      } catch (...) {
      }
      _exit(2);
    }
    close(fds[1]);
    // Anywhere from before the store is open to a few dozen writes in.
    const int acksBeforeKill = std::uniform_int_distribution<int>(0, 40)(rng);
    Ack ack{};
    int seen = 0;
    while (seen < acksBeforeKill && readFull(fds[0], &ack, sizeof ack)) {
      acked[static_cast<size_t>(ack.key)] = ack.value;
      counter = ack.value;
      ++seen;
    }
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 1)
      usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(rng));
    ::kill(pid, SIGKILL);
    while (readFull(fds[0], &ack, sizeof ack)) {
      acked[static_cast<size_t>(ack.key)] = ack.value;
      counter = ack.value;
      ++seen;
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    totalAcks += seen;
    // The write in flight may have landed after its last acknowledgement.
    counter += 1;

    ASSERT_EQ(integrity(file), "ok");
    LogCapture log;
    auto store = SettingsStore::open(file);
    for (const LogLine& line : log.lines()) ASSERT_NE(line.level, LogLevel::Error) << line.text;
    for (int key = 0; key < kKeys; ++key) {
      const std::string name = "k" + std::to_string(key);
      const int got = store->hasKey(name) && store->getString(name).empty()
                          ? store->getInt(name)
                          : std::atoi(store->getString(name).c_str());
      ASSERT_GE(got, acked[static_cast<size_t>(key)]) << name << " lost an acknowledged write";
      ASSERT_LE(got, counter) << name;
    }
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
  std::printf("%d kills, %ld acknowledged writes checked\n", kKills, totalAcks);
  RecordProperty("kills", kKills);
  RecordProperty("acknowledged_writes", static_cast<int>(totalAcks));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
