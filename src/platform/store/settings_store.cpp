#include "platform/store/settings_store.h"

#include "platform/core/log.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Marks our files, so another program's SQLite file is never mistaken for a settings store.
constexpr int kApplicationId = 0x4B535452;  // "KSTR"
constexpr int kBusyTimeoutMs = 2000;
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::array<const char*, 3> kSiblings = {"-wal", "-journal", "-shm"};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

// An opened store, or why the file at the path is not one.
struct Attempt {
  DbPtr db;
  std::string damage;
};

// Lock contention and memory exhaustion say nothing about the file's health.
bool isTransient(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
         primary == SQLITE_INTERRUPT;
}

bool isCorrupt(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string describe(sqlite3* db, int rc) {
  const std::string_view general = sqlite3_errstr(rc);
  const std::string_view detail = db ? sqlite3_errmsg(db) : general;
  return detail == general ? std::string(general) : fmt::format("{}: {}", general, detail);
}

[[noreturn]] void fail(const fs::path& file, std::string_view what) {
  throw std::runtime_error(fmt::format("settings store {}: {}", file.string(), what));
}

template <class F>
int forEachRow(sqlite3* db, const char* sql, F&& onRow) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    onRow(stmt);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string columnText(sqlite3_stmt* stmt, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : "";
}

// Empty view data is null, which SQLite would bind as NULL rather than "".
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

// Looked at before SQLite touches the file, so garbage and its siblings are moved untouched.
std::string headerProblem(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) return "";
  if (!fs::is_regular_file(status)) return "not a regular file";
  const auto size = fs::file_size(file, ec);
  if (ec) return "cannot read: " + ec.message();
  if (size == 0) return "";  // SQLite treats an empty file as an empty database
  std::string header(kSqliteMagic.size(), '\0');
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the file";
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  if (in.gcount() != static_cast<std::streamsize>(header.size()) || header != kSqliteMagic) {
    return "not an SQLite database";
  }
  return "";
}

int createSchema(sqlite3* db) {
  // The value column has no type, so ints stay ints and text stays text.
  const std::string create = fmt::format(
      "BEGIN IMMEDIATE; PRAGMA application_id={};"
      "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
      "COMMIT;",
      kApplicationId);
  return sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
}

// Empty when the file holds our schema (or nothing yet); sets `fresh` for an empty database.
std::string schemaProblem(sqlite3* db, const fs::path& file, bool& fresh) {
  int objects = 0;
  int appId = 0;
  int rc = forEachRow(db, "SELECT count(*) FROM sqlite_schema",
                      [&](sqlite3_stmt* s) { objects = sqlite3_column_int(s, 0); });
  if (rc == SQLITE_OK) {
    rc = forEachRow(db, "PRAGMA application_id",
                    [&](sqlite3_stmt* s) { appId = sqlite3_column_int(s, 0); });
  }
  if (rc != SQLITE_OK) {
    if (isTransient(rc)) fail(file, "cannot read: " + describe(db, rc));
    return "cannot read the schema: " + describe(db, rc);
  }
  fresh = objects == 0 && appId == 0;
  if (fresh) return "";
  if (appId != kApplicationId) return fmt::format("foreign database, application_id {}", appId);

  std::vector<std::pair<std::string, int>> columns;  // name, primary-key position
  rc = forEachRow(db, "PRAGMA table_info(settings)", [&](sqlite3_stmt* s) {
    columns.emplace_back(columnText(s, 1), sqlite3_column_int(s, 5));
  });
  if (rc != SQLITE_OK) return "cannot read the schema: " + describe(db, rc);
  const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"value", 0}};
  if (columns != expected) return "unexpected schema";
  return "";
}

// Throws for problems of the environment; returns damage for problems of the file.
Attempt tryOpen(const fs::path& file) {
  if (std::string problem = headerProblem(file); !problem.empty()) return {nullptr, problem};

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbPtr db(raw);
  if (rc != SQLITE_OK) {
    if (isTransient(rc)) fail(file, "cannot open: " + describe(db.get(), rc));
    return {nullptr, "cannot open: " + describe(db.get(), rc)};
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  if (sqlite3_db_readonly(db.get(), "main") == 1) return {nullptr, "file is read-only"};

  // Cheap for a settings-sized file, and catches broken pages that a schema read alone misses.
  std::string verdict;
  rc = forEachRow(db.get(), "PRAGMA quick_check", [&](sqlite3_stmt* s) {
    if (verdict.empty()) verdict = columnText(s, 0);
  });
  if (rc != SQLITE_OK) {
    if (isTransient(rc)) fail(file, "cannot read: " + describe(db.get(), rc));
    return {nullptr, describe(db.get(), rc)};
  }
  if (verdict != "ok") {
    std::replace(verdict.begin(), verdict.end(), '\n', ' ');  // keep the log to one line
    return {nullptr, "integrity check failed: " + verdict};
  }

  bool fresh = false;
  if (std::string problem = schemaProblem(db.get(), file, fresh); !problem.empty()) {
    return {nullptr, problem};
  }

  // WAL: one fsync per commit instead of DELETE's several; about 4x the write rate measured here,
  // with the same durability under synchronous=FULL.
  std::string mode;
  rc = forEachRow(db.get(), "PRAGMA journal_mode=WAL",
                  [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(db.get(), "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK && fresh) rc = createSchema(db.get());
  if (rc != SQLITE_OK) {
    if (isCorrupt(rc)) return {nullptr, describe(db.get(), rc)};
    fail(file, "cannot prepare the file: " + describe(db.get(), rc));
  }
  if (mode != "wal") log::warn("Settings store {} runs in journal mode '{}'", file.string(), mode);
  return {std::move(db), ""};
}

std::string timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  return fs::path(p.native() + std::string(suffix));
}

bool taken(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

fs::path pickAsideName(const fs::path& file) {
  const std::string base = file.native() + ".damaged-" + timestamp();
  for (int n = 1;; ++n) {
    fs::path candidate = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    bool free = !taken(candidate);
    for (const char* sibling : kSiblings) free = free && !taken(withSuffix(candidate, sibling));
    if (free) return candidate;
  }
}

// Siblings move too: a stale -wal left beside a fresh file would be replayed into it.
fs::path moveAside(const fs::path& file, std::string_view damage) {
  const fs::path aside = pickAsideName(file);
  std::error_code ec;
  fs::rename(file, aside, ec);
  for (const char* sibling : kSiblings) {
    if (ec) break;
    const fs::path from = withSuffix(file, sibling);
    if (taken(from)) fs::rename(from, withSuffix(aside, sibling), ec);
  }
  if (ec) {
    log::error("Settings file {} is damaged ({}) and could not be moved aside: {}", file.string(),
               damage, ec.message());
    fail(file, "damaged and could not be moved aside: " + ec.message());
  }
  return aside;
}

// Resets on scope exit, so no statement holds a read transaction or stale bindings between calls.
class Use {
 public:
  explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Use() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& file) {
  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) fail(file, "cannot create its directory: " + ec.message());
  }
  Attempt attempt = tryOpen(file);
  if (!attempt.db) {
    const fs::path aside = moveAside(file, attempt.damage);
    log::error("Settings file {} is damaged ({}); moved it to {} and started a fresh store",
               file.string(), attempt.damage, aside.string());
    attempt = tryOpen(file);
    if (!attempt.db) fail(file, "cannot create a fresh store: " + attempt.damage);
  }
  std::unique_ptr<SettingsStore> store(new SettingsStore(file, attempt.db.release()));
  store->prepareStatements();
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbPtr db(raw);
  if (rc == SQLITE_OK) rc = createSchema(db.get());
  if (rc != SQLITE_OK) fail(":memory:", "cannot create: " + describe(db.get(), rc));
  std::unique_ptr<SettingsStore> store(new SettingsStore({}, db.release()));
  store->prepareStatements();
  return store;
}

fs::path SettingsStore::defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "kestrova";
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : ".";
  }
  return fs::path(home) / ".local" / "share" / "kestrova";
}

SettingsStore::SettingsStore(fs::path path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SettingsStore::~SettingsStore() {
  for (sqlite3_stmt* stmt : {get_, upsert_, eraseAll_, list_}) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

void SettingsStore::prepareStatements() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get_, "SELECT value FROM settings WHERE key = ?1"},
      {&upsert_,
       "INSERT INTO settings(key, value) VALUES(?1, ?2) "
       "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&eraseAll_, "DELETE FROM settings"},
      {&list_, "SELECT key, value FROM settings ORDER BY key"},
  };
  for (const auto& [stmt, sql] : statements) {
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) fail(path_, "cannot prepare statements: " + describe(db_, rc));
  }
}

void SettingsStore::logFailure(std::string_view action, std::string_view key) const {
  constexpr size_t kMaxKeyShown = 80;
  log::error("Settings store {}: could not {} '{}': {}", path_.string(), action,
             key.substr(0, kMaxKeyShown), sqlite3_errmsg(db_));
}

int SettingsStore::getInt(std::string_view key) const {
  Use use(get_);
  int rc = bindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) {
    return sqlite3_column_type(get_, 0) == SQLITE_INTEGER ? sqlite3_column_int(get_, 0) : 0;
  }
  if (rc != SQLITE_DONE) logFailure("read", key);
  return 0;
}

std::string SettingsStore::getString(std::string_view key) const {
  Use use(get_);
  int rc = bindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) {
    return sqlite3_column_type(get_, 0) == SQLITE_TEXT ? columnText(get_, 0) : "";
  }
  if (rc != SQLITE_DONE) logFailure("read", key);
  return "";
}

bool SettingsStore::hasKey(std::string_view key) const {
  Use use(get_);
  int rc = bindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) logFailure("read", key);
  return rc == SQLITE_ROW;
}

void SettingsStore::setInt(std::string_view key, int value) {
  Use use(upsert_);
  int rc = bindText(upsert_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  if (rc != SQLITE_DONE) logFailure("write", key);
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
  Use use(upsert_);
  int rc = bindText(upsert_, 1, key);
  if (rc == SQLITE_OK) rc = bindText(upsert_, 2, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  if (rc != SQLITE_DONE) logFailure("write", key);
}

void SettingsStore::eraseAll() {
  Use use(eraseAll_);
  if (sqlite3_step(eraseAll_) != SQLITE_DONE) logFailure("erase", "*");
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
  Use use(list_);
  std::vector<Entry> out;
  int rc;
  while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
    Entry& e = out.emplace_back();
    e.key = columnText(list_, 0);
    e.isInt = sqlite3_column_type(list_, 1) == SQLITE_INTEGER;
    e.intValue = e.isInt ? sqlite3_column_int(list_, 1) : 0;
    if (!e.isInt) e.stringValue = columnText(list_, 1);
  }
  if (rc != SQLITE_DONE) logFailure("list", "*");
  return out;
}

}  // namespace platform
