/*
 * Stores int and string settings in one SQLite table and copes with a file that is damaged,
 * read-only or locked. open() lets tryOpen judge the file, moves a damaged one aside with its
 * siblings and starts afresh, or settles for a read-only store. Reads look in pending_ before the
 * database. When another program holds the lock, a write goes into pending_, and later writes,
 * erases, snapshots or the destructor try to flush it in one transaction. snapshot() and restore()
 * copy raw rows, so values the game does not use survive too.
 */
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
// How long SQLite keeps retrying on a lock before it reports busy, and so roughly how long one
// call may hold up the game.
constexpr int kBusyTimeoutMs = 2000;
// The explicit 16 takes in the NUL that ends the file header; built from the literal alone, the
// view would stop at 15 bytes.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::array<const char*, 3> kSiblings = {"-wal", "-journal", "-shm"};

// sqlite3_close_v2 accepts null, so a failed open needs no special case.
struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

// An opened store, or why the file at the path is not one.
struct Attempt {
  // Null exactly when the file was judged damaged; damage then holds the reason.
  DbPtr db;
  std::string damage;
  bool readOnly = false;
};

// Lock contention and memory exhaustion say nothing about the file's health.
bool isTransient(int rc) {
  // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
  // 517 & 0xff is 5, SQLITE_BUSY.
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
         primary == SQLITE_INTERRUPT;
}

bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isCorrupt(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Adds the connection's own message only when it says more than the general text for the code, so
// the log does not repeat itself.
std::string describe(sqlite3* db, int rc) {
  const std::string_view general = sqlite3_errstr(rc);
  const std::string_view detail = db ? sqlite3_errmsg(db) : general;
  return detail == general ? std::string(general) : fmt::format("{}: {}", general, detail);
}

[[noreturn]] void fail(const fs::path& file, std::string_view what) {
  throw std::runtime_error(fmt::format("settings store {}: {}", file.string(), what));
}

// Runs one statement and calls onRow for each row, returning SQLITE_OK once the rows run out and
// otherwise the first error. Rows seen before an error have already reached onRow, so callers must
// check the result before they trust what they collected. After a failed prepare stmt is null,
// which finalize accepts.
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
  // The length comes from SQLite rather than from the terminator, so text with a NUL inside stays
  // whole. NULL becomes "".
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : "";
}

constexpr size_t kMaxKeyShown = 80;

const char* typeName(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "an INTEGER";
    case SQLITE_FLOAT:
      return "a REAL";
    case SQLITE_TEXT:
      return "a TEXT";
    case SQLITE_BLOB:
      return "a BLOB";
    default:
      return "NULL";
  }
}

// Copies a column with its storage type and fills just the field that belongs to that type.
// bindRaw is the inverse, so a value goes back with the type it had.
SettingsStore::RawValue rawColumn(sqlite3_stmt* stmt, int col) {
  SettingsStore::RawValue v;
  v.type = sqlite3_column_type(stmt, col);
  if (v.type == SQLITE_INTEGER) v.integer = sqlite3_column_int64(stmt, col);
  if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(stmt, col);
  if (v.type == SQLITE_TEXT) v.bytes = columnText(stmt, col);
  if (v.type == SQLITE_BLOB) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, col));
    v.bytes.assign(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
  }
  return v;
}

// Text and blobs are bound with SQLITE_STATIC, which makes no copy: v must stay alive and
// unchanged until the statement has run and its bindings are cleared.
int bindRaw(sqlite3_stmt* stmt, int index, const SettingsStore::RawValue& v) {
  switch (v.type) {
    case SQLITE_INTEGER:
      return sqlite3_bind_int64(stmt, index, v.integer);
    case SQLITE_FLOAT:
      return sqlite3_bind_double(stmt, index, v.real);
    case SQLITE_TEXT:
      return sqlite3_bind_text64(stmt, index, v.bytes.data(), v.bytes.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
    case SQLITE_BLOB:
      return sqlite3_bind_blob64(stmt, index, v.bytes.data(), v.bytes.size(), SQLITE_STATIC);
    default:
      return sqlite3_bind_null(stmt, index);
  }
}

// Empty view data is null, which SQLite would bind as NULL rather than "".
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

// Works on the native string because operator/ would add a path component; "a.db" with "-wal" has
// to become "a.db-wal".
fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  return fs::path(p.native() + std::string(suffix));
}

bool taken(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as taken and its name is not
  // reused.
  return fs::exists(fs::symlink_status(p, ec));
}

// Looked at before SQLite touches the file, so garbage and its siblings are moved untouched.
std::string headerProblem(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // A missing file is no problem here, since SQLite will create it.
  if (!fs::exists(status)) return "";
  if (!fs::is_regular_file(status)) return "not a regular file";
  const auto size = fs::file_size(file, ec);
  if (ec) return "cannot read: " + ec.message();
  if (size == 0) return "";  // SQLite treats an empty file as an empty database
  std::string header(kSqliteMagic.size(), '\0');
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the file";
  in.read(header.data(), static_cast<std::streamsize>(header.size()));
  // The count catches files shorter than 16 bytes, whose header would be only partly filled.
  if (in.gcount() != static_cast<std::streamsize>(header.size()) || header != kSqliteMagic) {
    return "not an SQLite database";
  }
  return "";
}

// The id and the table are committed together, so another program cannot find a table without our
// mark. If a step fails the transaction may stay open; both callers then drop the connection,
// which rolls it back.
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
  std::vector<std::pair<std::string, std::string>> objects;  // type, name
  int appId = 0;
  int rc = forEachRow(
      db, "SELECT type, name FROM sqlite_schema ORDER BY type, name",
      [&](sqlite3_stmt* s) { objects.emplace_back(columnText(s, 0), columnText(s, 1)); });
  if (rc == SQLITE_OK) {
    rc = forEachRow(db, "PRAGMA application_id",
                    [&](sqlite3_stmt* s) { appId = sqlite3_column_int(s, 0); });
  }
  if (rc != SQLITE_OK) {
    // A lock or lack of memory must throw: returned as damage, it would get a healthy file moved
    // aside.
    if (isTransient(rc)) fail(file, "cannot read: " + describe(db, rc));
    return "cannot read the schema: " + describe(db, rc);
  }
  // Both conditions are needed: a database without tables but with an application id already
  // belongs to some program.
  fresh = objects.empty() && appId == 0;
  if (fresh) return "";
  if (appId != kApplicationId) return fmt::format("foreign database, application_id {}", appId);
  // Only our table: a trigger or a view would run another program's logic on our writes.
  for (const auto& [type, name] : objects) {
    // Tables named sqlite_ are SQLite's own, such as the sqlite_stat1 that ANALYZE makes, and are
    // let through.
    const bool internal = type == "table" && name.rfind("sqlite_", 0) == 0;
    if (!internal && !(type == "table" && name == "settings")) {
      return fmt::format("unexpected schema: {} '{}'", type, name.substr(0, 80));
    }
  }

  std::vector<std::pair<std::string, int>> columns;  // name, primary-key position
  rc = forEachRow(db, "PRAGMA table_info(settings)", [&](sqlite3_stmt* s) {
    columns.emplace_back(columnText(s, 1), sqlite3_column_int(s, 5));
  });
  if (rc != SQLITE_OK) return "cannot read the schema: " + describe(db, rc);
  // The number is the column's position in the primary key, from 1, with 0 for a column outside
  // it. A missing settings table yields no rows and so fails this comparison too.
  const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"value", 0}};
  if (columns != expected) return "unexpected schema";
  return "";
}

bool writable(const fs::path& p) {
  return ::access(p.c_str(), W_OK) == 0;
}

// A path as an SQLite URI's path, for the parameters only a URI can give.
std::string uriOf(const fs::path& file) {
  std::string out = "file:";
  const fs::path absolute = fs::absolute(file);
  for (const unsigned char c : absolute.native()) {
    // A bare '?' or '#' would end the path and '%' would start an escape. "/a b" becomes
    // "file:/a%20b".
    if (c == '?' || c == '#' || c == '%' || c <= ' ' || c >= 0x7f) {
      out += fmt::format("%{:02X}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Throws for problems of the environment; returns damage for problems of the file. Nothing in
// here writes the main file before it is known to be healthy: a foreign -wal is never
// checkpointed into it, so a file moved aside is the file as it was.
Attempt tryOpen(const fs::path& file, bool readOnly, bool folderWritable) {
  if (std::string problem = headerProblem(file); !problem.empty()) return {nullptr, problem};

  sqlite3* raw = nullptr;
  int rc;
  if (readOnly && !folderWritable && !taken(withSuffix(file, "-wal"))) {
    // No -shm can be made in a read-only folder; with no -wal either, nothing can change it.
    rc = sqlite3_open_v2((uriOf(file) + "?immutable=1").c_str(), &raw,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  } else {
    rc = sqlite3_open_v2(
        file.c_str(), &raw,
        readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  // Takes ownership before rc is looked at, because SQLite usually hands out a handle even when
  // the open fails, and it must be closed.
  DbPtr db(raw);
  if (rc != SQLITE_OK) {
    if (isTransient(rc) || readOnly) fail(file, "cannot open: " + describe(db.get(), rc));
    return {nullptr, "cannot open: " + describe(db.get(), rc)};
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Closing the last connection normally copies the -wal into the main file. That stays off until
  // the file has passed the checks, so that an early return leaves it unchanged.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // A read-only mount, or a file we may not write for another reason.
  if (sqlite3_db_readonly(db.get(), "main") == 1) readOnly = true;

  // Cheap for a settings-sized file, and catches broken pages that a schema read alone misses.
  std::string verdict;
  // A healthy database gives the single row "ok"; otherwise the first problem is enough for the
  // log.
  rc = forEachRow(db.get(), "PRAGMA quick_check", [&](sqlite3_stmt* s) {
    if (verdict.empty()) verdict = columnText(s, 0);
  });
  if (rc != SQLITE_OK) {
    if (isTransient(rc)) fail(file, "cannot read: " + describe(db.get(), rc));
    // On a read-only file, errors other than corruption are blamed on the environment, since
    // SQLite may simply be unable to make the side files it needs.
    if (readOnly && !isCorrupt(rc)) fail(file, "cannot read: " + describe(db.get(), rc));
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
  // Has to return before the journal mode is set and the schema made, as both write to the file.
  // An empty file cannot be given its table here, hence the exception.
  if (readOnly) {
    if (fresh) fail(file, "the file is empty and read-only");
    return {std::move(db), "", true};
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
  // The file is known to be ours and healthy, so closing may fold the -wal into it again.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {std::move(db), "", false};
}

std::string timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A name is free only if its sibling names are free as well, so moveAside overwrites nothing left
// by an earlier move. Within one second the names run base, base-2, base-3.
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
  // The main file goes first, and an error there also stops the loop below. Any failure ends in an
  // exception, so no fresh store is started beside a leftover -wal.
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

// Throws when the environment prevents a store and recovers when the file itself is at fault. A
// missing folder is created first; the permissions found here then decide how tryOpen opens the
// file and whether a damaged one can be moved.
std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) fail(file, "cannot create its folder: " + ec.message());
  // The folder matters as much as the file, because SQLite makes its -wal and -shm there and a
  // damaged file is renamed within it.
  const bool folderWritable = writable(folder);
  const fs::file_status status = fs::status(file, ec);
  const bool present = fs::exists(status);
  if (!present && !folderWritable) {
    fail(file,
         fmt::format("the folder {} is read-only, so no store can be made in it", folder.string()));
  }
  std::string why;  // why the store is read-only
  // Something that is not a regular file gets no read-only reason here; headerProblem reports it
  // as damage instead.
  if (present && fs::is_regular_file(status)) {
    if (!folderWritable) {
      why = fmt::format("the folder {} is read-only", folder.string());
    } else if (!writable(file)) {
      why = "the file is read-only";
    }
  }

  Attempt attempt = tryOpen(file, !why.empty(), folderWritable);
  if (!attempt.db) {
    // Renaming needs write access to the folder, not to the file, so a damaged read-only file in a
    // writable folder can still be moved aside.
    if (!folderWritable) {
      fail(file, fmt::format("damaged ({}), and the folder {} is read-only, so it stays as it is",
                             attempt.damage, folder.string()));
    }
    const fs::path aside = moveAside(file, attempt.damage);
    log::error("Settings file {} is damaged ({}); moved it to {} and started a fresh store",
               file.string(), attempt.damage, aside.string());
    // Nothing is left at the path, so this attempt creates the file. A second failure throws
    // rather than moving files again.
    attempt = tryOpen(file, false, true);
    if (!attempt.db) fail(file, "cannot create a fresh store: " + attempt.damage);
  }
  if (attempt.readOnly) {
    // Reached when the permissions looked fine but SQLite still opened the file read-only.
    if (why.empty()) why = "the file cannot be written";
    log::warn("Settings store {} is read-only ({}): progress will not be saved", file.string(),
              why);
  }
  // The store owns the connection from here on, so if preparing a statement throws, its destructor
  // closes the connection.
  std::unique_ptr<SettingsStore> store(
      new SettingsStore(file, attempt.db.release(), attempt.readOnly));
  store->prepareStatements();
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbPtr db(raw);
  if (rc == SQLITE_OK) rc = createSchema(db.get());
  if (rc != SQLITE_OK) fail(":memory:", "cannot create: " + describe(db.get(), rc));
  // There is no file, so the path is empty; the schema is the same as on disk, and the other
  // methods need no special case.
  std::unique_ptr<SettingsStore> store(new SettingsStore({}, db.release(), false));
  store->prepareStatements();
  return store;
}

// Tries XDG_DATA_HOME, then HOME, then the password database, and at last the current folder. A
// relative XDG_DATA_HOME is ignored, as it would make the place depend on where the game was
// started.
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

SettingsStore::SettingsStore(fs::path path, sqlite3* db, bool readOnly)
    : path_(std::move(path)), db_(db), readOnly_(readOnly) {}

// Last chance for waiting writes: it waits up to the busy timeout for the lock. flushPending
// returns false only while the lock is held and then keeps the writes, so the logged count is
// right. Statements are finalized before the connection they belong to is closed.
SettingsStore::~SettingsStore() {
  if (waitingWrites() > 0 && !flushPending(/*wait=*/true)) {
    log::error("Settings store {} is still locked by another program: {} waiting writes are lost",
               path_.string(), waitingWrites());
  }
  for (sqlite3_stmt* stmt : {get_, upsert_, eraseAll_, list_}) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

// Prepares the statements used for the store's whole life, which is what the persistent flag tells
// SQLite. Callers wrap them in Use, so they come back reset for the next call.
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

// sqlite3_errmsg describes the latest call on the connection, so this must run before anything
// else touches db_, a rollback included.
void SettingsStore::logFailure(std::string_view action, std::string_view key) const {
  log::error("Settings store {}: could not {} '{}': {}", path_.string(), action,
             key.substr(0, kMaxKeyShown), sqlite3_errmsg(db_));
}

void SettingsStore::reportForeign(std::string_view key, std::string_view what) const {
  // reported_ remembers keys already warned about, so a setting read again and again gives one
  // warning per store.
  if (!reported_.emplace(key).second) return;
  log::warn(
      "Settings store {}: '{}' holds {}, which the game does not use; it reads as absent "
      "and is left as it is",
      path_.string(), key.substr(0, kMaxKeyShown), what);
}

// Looks only at the waiting writes. Values there are newer than the waiting erase, so callers use
// a found value first; if there is none and erased is true, the key counts as absent whatever the
// database holds.
const SettingsStore::Value* SettingsStore::pendingValue(std::string_view key, bool& erased) const {
  erased = pending_.eraseAll;
  const auto it = pending_.values.find(std::string(key));
  return it == pending_.values.end() ? nullptr : &it->second;
}

// Returns monostate for a key that is absent, holds a foreign value or could not be read, so the
// getters need just one fallback.
std::variant<std::monostate, int, std::string> SettingsStore::read(std::string_view key) const {
  bool erased = false;
  if (const Value* v = pendingValue(key, erased)) {
    if (const int* i = std::get_if<int>(v)) return *i;
    return std::get<std::string>(*v);
  }
  if (erased) return {};
  Use use(get_);
  int rc = bindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) {
    switch (sqlite3_column_type(get_, 0)) {
      case SQLITE_INTEGER: {
        const int64_t v = sqlite3_column_int64(get_, 0);
        // Refused rather than truncated: 4294967297 cut to 32 bits would read as 1.
        if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
        reportForeign(key, fmt::format("the integer {}, beyond 32 bits", v));
        return {};
      }
      case SQLITE_TEXT:
        return columnText(get_, 0);
      default:
        reportForeign(key, typeName(sqlite3_column_type(get_, 0)));
        return {};
    }
  }
  if (rc != SQLITE_DONE) logFailure("read", key);
  return {};
}

// A text value gives 0, just as a missing key does; there is no conversion.
int SettingsStore::getInt(std::string_view key) const {
  const auto v = read(key);
  return std::holds_alternative<int>(v) ? std::get<int>(v) : 0;
}

// An integer gives "", with no conversion to text.
std::string SettingsStore::getString(std::string_view key) const {
  auto v = read(key);
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(std::move(v)) : "";
}

// Asks only whether a row or a waiting value exists; the type of the value is not looked at.
bool SettingsStore::hasKey(std::string_view key) const {
  bool erased = false;
  if (pendingValue(key, erased)) return true;
  if (erased) return false;
  Use use(get_);
  int rc = bindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) logFailure("read", key);
  return rc == SQLITE_ROW;
}

void SettingsStore::write(std::string_view key, const Value& value) {
  if (readOnly_) return;
  // While anything waits, new writes must join it. If level=1 were waiting and level=2 went
  // straight to the database, the next flush would put 1 back. If the lock is gone, the flush
  // saves this write at once.
  if (waitingWrites() > 0) {
    pending_.values[std::string(key)] = value;
    flushPending(/*wait=*/false);
    return;
  }
  Use use(upsert_);
  int rc = bindText(upsert_, 1, key);
  if (rc == SQLITE_OK) {
    rc = std::holds_alternative<int>(value) ? sqlite3_bind_int(upsert_, 2, std::get<int>(value))
                                            : bindText(upsert_, 2, std::get<std::string>(value));
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  if (isBusy(rc)) {
    // This starts the waiting state: from now on reads find the value here, and later writes take
    // the branch above until a flush succeeds.
    pending_.values[std::string(key)] = value;
    log::warn("Settings store {} is locked by another program: writes are kept and retried",
              path_.string());
    sqlite3_busy_timeout(db_, 0);  // the game goes on; later writes only try
    return;
  }
  if (rc != SQLITE_DONE) logFailure("write", key);
}

void SettingsStore::setInt(std::string_view key, int value) {
  write(key, Value(value));
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
  write(key, Value(std::string(value)));
}

void SettingsStore::eraseAll() {
  if (readOnly_) return;
  if (waitingWrites() > 0) {
    // The erase covers the values that were waiting, so they are dropped. Values set afterwards
    // are added beside the flag and survive it.
    pending_ = Pending{true, {}};
    flushPending(/*wait=*/false);
    return;
  }
  Use use(eraseAll_);
  const int rc = sqlite3_step(eraseAll_);
  if (isBusy(rc)) {
    pending_ = Pending{true, {}};
    log::warn("Settings store {} is locked by another program: writes are kept and retried",
              path_.string());
    // As in write(), later attempts must not stall the game; flushPending restores the timeout
    // once nothing waits.
    sqlite3_busy_timeout(db_, 0);
    return;
  }
  if (rc != SQLITE_DONE) logFailure("erase", "*");
}

// Returns true when nothing waits any more, whether it was saved or given up after an error other
// than a lock, and false when the database is still locked and the writes are kept. With wait it
// holds on for the busy timeout, otherwise it tries once.
bool SettingsStore::flushPending(bool wait) {
  if (waitingWrites() == 0) return true;
  sqlite3_busy_timeout(db_, wait ? kBusyTimeoutMs : 0);
  // Takes the write lock up front, so a busy database shows here, before any row has been changed.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && pending_.eraseAll) {
    Use use(eraseAll_);
    rc = sqlite3_step(eraseAll_) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
  }
  // Runs after the erase in the same transaction, so values set after an erase are not deleted by
  // it, and other programs see either none of the changes or the complete result.
  for (auto it = pending_.values.begin(); rc == SQLITE_OK && it != pending_.values.end(); ++it) {
    Use use(upsert_);
    rc = bindText(upsert_, 1, it->first);
    if (rc == SQLITE_OK) {
      rc = std::holds_alternative<int>(it->second)
               ? sqlite3_bind_int(upsert_, 2, std::get<int>(it->second))
               : bindText(upsert_, 2, std::get<std::string>(it->second));
    }
    if (rc == SQLITE_OK)
      rc = sqlite3_step(upsert_) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  // Autocommit is off only inside a transaction, so this skips the rollback when BEGIN itself
  // failed.
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (isBusy(rc)) return false;  // still locked: kept for the next try
  // Taken before pending_ is cleared, for the messages below.
  const size_t count = waitingWrites();
  if (rc == SQLITE_OK) {
    log::info("Settings store {} is free again: saved {} waiting writes", path_.string(), count);
  } else {
    log::error("Settings store {}: could not save {} waiting writes: {}", path_.string(), count,
               sqlite3_errmsg(db_));
  }
  // Cleared after an error too, since keeping the writes would send every later write through the
  // same failing flush.
  pending_ = Pending{};
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  return true;
}

// Builds the list a reader would see: rows from the database with the waiting writes laid over
// them, sorted by key. Foreign values are reported and left out.
std::vector<SettingsStore::Entry> SettingsStore::entries() const {
  std::map<std::string, Value> rows;  // byte-wise order, as std::string compares
  // A waiting erase hides whatever the database still holds, so only the waiting values count.
  if (!pending_.eraseAll) {
    Use use(list_);
    int rc;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
      std::string key = columnText(list_, 0);
      switch (sqlite3_column_type(list_, 1)) {
        case SQLITE_INTEGER: {
          const int64_t v = sqlite3_column_int64(list_, 1);
          if (v >= INT32_MIN && v <= INT32_MAX) {
            rows.emplace(std::move(key), Value(static_cast<int>(v)));
          } else {
            reportForeign(key, fmt::format("the integer {}, beyond 32 bits", v));
          }
          break;
        }
        case SQLITE_TEXT:
          rows.emplace(std::move(key), Value(columnText(list_, 1)));
          break;
        default:
          reportForeign(key, typeName(sqlite3_column_type(list_, 1)));
      }
    }
    if (rc != SQLITE_DONE) logFailure("list", "*");
  }
  // Assignment rather than emplace, because a waiting value must replace the older row with the
  // same key.
  for (const auto& [key, value] : pending_.values) rows[key] = value;
  std::vector<Entry> out;
  out.reserve(rows.size());
  for (auto& [key, value] : rows) {
    if (const int* i = std::get_if<int>(&value)) {
      out.push_back({key, true, *i, ""});
    } else {
      out.push_back({key, false, 0, std::get<std::string>(std::move(value))});
    }
  }
  return out;
}

// Copies the rows with their storage types, foreign ones included, so that restore() can put back
// what entries() leaves out. On failure out is empty, not partly filled.
bool SettingsStore::snapshot(Snapshot& out) {
  out.clear();
  // The query below sees only the database, so waiting writes are pushed there first.
  if (waitingWrites() > 0) flushPending(/*wait=*/true);
  // One read transaction: the rows are one moment's.
  int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    rc = forEachRow(db_, "SELECT key, value FROM settings ORDER BY key", [&](sqlite3_stmt* s) {
      out.push_back({rawColumn(s, 0), rawColumn(s, 1)});
    });
  }
  // Ends the read transaction after a failed query too; left open, it would break the next BEGIN.
  // It is skipped when BEGIN itself failed.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    logFailure("take a snapshot of", "*");
    out.clear();
    return false;
  }
  return true;
}

// Replaces the whole table in one transaction, so a failure part of the way leaves the earlier
// rows in place. It returns true only once the commit has succeeded, or when the store is
// read-only.
bool SettingsStore::restore(const Snapshot& rows) {
  if (readOnly_) return true;  // nothing was written
  pending_ = Pending{};        // the snapshot supersedes them
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_stmt* insert = nullptr;
  // A plain INSERT will do, because the table has just been emptied and a snapshot of it holds no
  // key twice.
  int rc = sqlite3_prepare_v2(db_, "INSERT INTO settings(key, value) VALUES(?1, ?2)", -1, &insert,
                              nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr);
  for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
    rc = bindRaw(insert, 1, rows[i].key);
    if (rc == SQLITE_OK) rc = bindRaw(insert, 2, rows[i].value);
    if (rc == SQLITE_OK)
      rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    // SQLite refuses new bindings on a statement that has run and not been reset. Clearing them
    // also drops the pointers into this row's bytes.
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
  sqlite3_finalize(insert);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  logFailure("restore", "*");
  // A commit that fails on a lock leaves the transaction open, so it is rolled back here. This
  // follows the logging, which needs the message of the first error.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace platform
