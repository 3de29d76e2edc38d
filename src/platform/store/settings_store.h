#pragma once
// Persistent key/value settings on SQLite. Each key holds one int or one string; every set is
// committed durably before it returns. Not thread-safe: use one store from one thread at a time.
//
// Problems of access are not damage: a read-only file (or folder) is opened read-only and said
// once ("progress will not be saved"); a store locked by another program keeps its writes in
// memory, says so once and retries them at the next write and on close. Values the game's types
// cannot hold (REAL, BLOB, NULL, integers beyond 32 bits) are left as they are, reported once per
// key and read as absent; snapshot() and restore() carry them byte for byte.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.db";

  struct Entry {
    std::string key;
    bool isInt;
    int intValue;             // 0 for string entries
    std::string stringValue;  // "" for int entries
  };

  // One stored value exactly as SQLite holds it: its type (SQLITE_INTEGER ... SQLITE_NULL) and
  // its integer, real or bytes.
  struct RawValue {
    int type = 0;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;  // TEXT and BLOB
    bool operator==(const RawValue&) const = default;
  };
  struct RawRow {
    RawValue key;
    RawValue value;
    bool operator==(const RawRow&) const = default;
  };
  using Snapshot = std::vector<RawRow>;

  // Opens or creates the store, creating parent directories. Anything at `file` that is not a
  // healthy store (garbage, corruption, foreign schema, a directory) is logged once, renamed,
  // with its -wal/-journal/-shm, to "<file>.damaged-YYYYMMDD-HHMMSS[-N]" and replaced by a fresh
  // store; nothing of it is written first. A read-only file or folder opens read-only. Throws
  // std::runtime_error only if no usable store can be had at `file` (e.g. a read-only folder
  // without a store, a file locked exclusively).
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file);

  // Same behaviour, nothing written to disk; path() is empty. For runs without a data directory.
  static std::unique_ptr<SettingsStore> openInMemory();

  // $XDG_DATA_HOME/kestrova when XDG_DATA_HOME is absolute, else $HOME/.local/share/kestrova.
  static std::filesystem::path defaultDataDir();

  // Saves writes still waiting for a lock, waiting a little for it; what cannot be saved is
  // logged.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Reads of absent keys, or of a key holding the other type, give 0 / "".
  int getInt(std::string_view key) const;
  std::string getString(std::string_view key) const;
  bool hasKey(std::string_view key) const;

  // Failures (disk full, I/O errors) are logged, never thrown. On a read-only store they do
  // nothing (that was said when it opened).
  void setInt(std::string_view key, int value);
  void setString(std::string_view key, std::string_view value);
  void eraseAll();

  // Sorted by key, byte-wise. Values of other types are left out (reported once per key).
  std::vector<Entry> entries() const;

  // Every row as stored, read in one transaction (waiting writes are saved first). False
  // (logged) when it could not be read.
  bool snapshot(Snapshot& out);
  // Makes the store hold exactly `rows`, in one transaction: a kill leaves either the state
  // before or the snapshot, never a mix. False (logged) when it failed; nothing changed then.
  bool restore(const Snapshot& rows);

  const std::filesystem::path& path() const { return path_; }
  bool readOnly() const { return readOnly_; }
  // Writes kept in memory because another program holds the store's lock.
  size_t waitingWrites() const { return pending_.values.size() + (pending_.eraseAll ? 1 : 0); }

 private:
  using Value = std::variant<int, std::string>;
  struct Pending {
    bool eraseAll = false;                // applied before the values
    std::map<std::string, Value> values;  // latest value per key
  };

  SettingsStore(std::filesystem::path path, sqlite3* db, bool readOnly);
  void prepareStatements();
  void logFailure(std::string_view action, std::string_view key) const;
  // The value of `key` when it is the game's type; reports other types once.
  std::variant<std::monostate, int, std::string> read(std::string_view key) const;
  const Value* pendingValue(std::string_view key, bool& erased) const;
  void write(std::string_view key, const Value& value);
  // Tries the waiting writes in one transaction; true when none is left.
  bool flushPending(bool wait);
  void reportForeign(std::string_view key, std::string_view what) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  sqlite3_stmt* list_ = nullptr;
  Pending pending_;
  mutable std::set<std::string> reported_;
};

}  // namespace platform
