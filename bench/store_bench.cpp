// Settings writes through SettingsStore against the same upsert on raw SQLite, to show what the
// wrapper costs on top of the fsync each durable write pays.

#include "platform/store/settings_store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Cycled by both benchmarks, so after the first four iterations each write updates an existing row
// and the table stays at four rows.
constexpr std::array<const char*, 4> kKeys = {"bench.alpha", "bench.beta", "bench.gamma",
                                              "bench.delta"};

// Owns a scratch directory for the length of one benchmark run. The process id in the name
// separates concurrent processes, the counter separates instances within one.
class TempDir {
 public:
  explicit TempDir(const std::string& tag)
      : path_(fs::temp_directory_path() /
              ("kestrova-bench-" + tag + "-" + std::to_string(getpid()) + "-" +
               std::to_string(counter_++))) {
    // A process id can be reused, so leftovers under the same name are cleared first.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would terminate the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same directory a second time.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

void BM_SettingsStoreSetInt(benchmark::State& state) {
  // Declared before the store, so it is destroyed after it.
  TempDir dir("store");
  auto store = platform::SettingsStore::open(dir.path() / platform::SettingsStore::kFileName);
  int i = 0;
  for (auto _ : state) {
    // With i = 5 this writes 5 under kKeys[1], "bench.beta".
    store->setInt(kKeys[static_cast<size_t>(i) % kKeys.size()], i);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
// Wall time: the cost is the fsync wait, which CPU time does not see.
BENCHMARK(BM_SettingsStoreSetInt)->UseRealTime();

// Same schema, pragmas and statement as the store, with nothing around them.
void BM_RawSqliteUpsert(benchmark::State& state) {
  TempDir dir("raw");
  sqlite3* db = nullptr;
  const std::string file = (dir.path() / "raw.db").string();
  sqlite3_stmt* upsert = nullptr;
  // Order matters: the upsert can only be prepared once the table exists.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                   "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &upsert, nullptr) != SQLITE_OK) {
    // The message belongs to the connection, so it is read before closing. A failed open can still
    // leave a handle to close.
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    return;
  }
  int i = 0;
  for (auto _ : state) {
    // SQLITE_STATIC skips the copy, since the key literals outlive the statement.
    sqlite3_bind_text(upsert, 1, kKeys[static_cast<size_t>(i) % kKeys.size()], -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, i);
    if (sqlite3_step(upsert) != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    // A stepped statement must be reset before it can be bound again.
    sqlite3_reset(upsert);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  sqlite3_finalize(upsert);
  sqlite3_close_v2(db);
}
BENCHMARK(BM_RawSqliteUpsert)->UseRealTime();

}  // namespace
