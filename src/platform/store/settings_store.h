#pragma once
// Persistent key/value settings on SQLite. Each key holds one int or one string; every set is
// committed durably before it returns. Not thread-safe: use one store from one thread at a time.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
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

  // Opens or creates the store, creating parent directories. Anything at `file` that is not a
  // healthy store (garbage, corruption, foreign schema, a directory) is logged once, renamed to
  // "<file>.damaged-YYYYMMDD-HHMMSS[-N]" and replaced by a fresh store. Throws std::runtime_error
  // only if no usable store can be made at `file` (e.g. unwritable directory, file locked).
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file);

  // Same behaviour, nothing written to disk; path() is empty. For runs without a data directory.
  static std::unique_ptr<SettingsStore> openInMemory();

  // $XDG_DATA_HOME/kestrova when XDG_DATA_HOME is absolute, else $HOME/.local/share/kestrova.
  static std::filesystem::path defaultDataDir();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Reads of absent keys, or of a key holding the other type, give 0 / "".
  int getInt(std::string_view key) const;
  std::string getString(std::string_view key) const;
  bool hasKey(std::string_view key) const;

  // Failures (disk full, I/O errors) are logged, never thrown.
  void setInt(std::string_view key, int value);
  void setString(std::string_view key, std::string_view value);
  void eraseAll();

  // Sorted by key, byte-wise.
  std::vector<Entry> entries() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  SettingsStore(std::filesystem::path path, sqlite3* db);
  void prepareStatements();
  void logFailure(std::string_view action, std::string_view key) const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  sqlite3_stmt* list_ = nullptr;
};

}  // namespace platform
