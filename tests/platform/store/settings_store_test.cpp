/*
 * Tests the SQLite-backed settings store from the outside: values and types across reopening,
 * files that are damaged, foreign, locked or read-only, and writes that fail or are cut off by a
 * kill. The fixture gives a test its own folder; open() starts a store there, and resetting the
 * pointer closes it so that the next open() reads what reached the disk. Raw SQLite connections
 * play the other program or inspect rows, log captures check what was reported, and forked
 * children take the limits, user changes and kills that the test process must not suffer itself.
 */
#include "platform/store/settings_store.h"

#include "platform/core/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <stdexcept>

namespace platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::string readFile(const fs::path& p) {
  // A missing file reads as an empty string, so an empty result does not prove that the file
  // exists.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  // Keeps the low 8 bits of each number. mt19937 gives the same sequence for a seed everywhere, so
  // a failing damage case can be repeated.
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

std::vector<std::string> errorLines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const LogLine& line : log.lines()) {
    if (line.level == LogLevel::Error) out.push_back(line.text);
  }
  return out;
}

// Goes in through its own connection, past the store, to make changes the store would not make.
// The ASSERT leaves just this function, so the caller goes on after a failed open.
void execSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

// A fresh directory per test, removed afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterised suites and tests have slashes in their names, which would turn one folder into
    // several nested ones.
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("kestrova-store-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / SettingsStore::kFileName;
  }
  void TearDown() override {
    // The error code form does not throw, so a folder that cannot be removed does not fail a test
    // that passed.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::unique_ptr<SettingsStore> open() { return SettingsStore::open(file_); }

  // The moved-aside copies of the main file (their -wal/-journal siblings excluded).
  std::vector<fs::path> asideCopies() const {
    // The whole name must match, which keeps out copies ending in -wal. The last group allows a
    // number after the time, for copies that would otherwise share a name.
    static const std::regex name(R"(settings\.db\.damaged-[0-9]{8}-[0-9]{6}(-[0-9]+)?)");
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (std::regex_match(e.path().filename().string(), name)) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(StoreTest, FreshStoreIsEmptyAndAbsentKeysReadAsDefaults) {
  auto store = open();
  EXPECT_EQ(store->path(), file_);
  EXPECT_TRUE(fs::is_regular_file(file_));
  EXPECT_THAT(store->entries(), IsEmpty());
  EXPECT_EQ(store->getInt("missing"), 0);
  EXPECT_EQ(store->getString("missing"), "");
  EXPECT_FALSE(store->hasKey("missing"));
}

TEST(SettingsStoreInMemory, BehavesLikeAFileStoreWithoutTouchingDisk) {
  auto store = SettingsStore::openInMemory();
  EXPECT_TRUE(store->path().empty());
  store->setString("k", "text");
  store->setInt("k", 3);
  store->setString("s", "v");
  // The fields are the key, whether it is an int, the int and the text; the one that does not
  // apply reads 0 or empty.
  EXPECT_THAT(store->entries(),
              ElementsAre(FieldsAre("k", true, 3, ""), FieldsAre("s", false, 0, "v")));
  store->eraseAll();
  EXPECT_THAT(store->entries(), IsEmpty());
  EXPECT_THAT(SettingsStore::openInMemory()->entries(), IsEmpty());  // nothing shared
}

TEST_F(StoreTest, IntsRoundTripAndOverwrite) {
  auto store = open();
  for (int value : {0, 1, -1, 42, INT_MAX, INT_MIN}) {
    store->setInt("k", value);
    EXPECT_EQ(store->getInt("k"), value);
    EXPECT_TRUE(store->hasKey("k"));
  }
  EXPECT_EQ(store->entries().size(), 1u);
}

TEST_F(StoreTest, ZeroAndEmptyValuesAreStillPresent) {
  auto store = open();
  // getInt gives 0 for a stored 0 and for an absent key alike, so hasKey is what tells them apart.
  store->setInt("zero", 0);
  store->setString("empty", "");
  EXPECT_TRUE(store->hasKey("zero"));
  EXPECT_TRUE(store->hasKey("empty"));
  EXPECT_THAT(store->entries(),
              ElementsAre(FieldsAre("empty", false, 0, ""), FieldsAre("zero", true, 0, "")));
}

TEST_F(StoreTest, SettingOneTypeReplacesTheOther) {
  auto store = open();
  store->setString("k", "text");
  store->setInt("k", 7);
  EXPECT_EQ(store->getInt("k"), 7);
  EXPECT_EQ(store->getString("k"), "");
  EXPECT_THAT(store->entries(), ElementsAre(FieldsAre("k", true, 7, "")));

  store->setString("k", "back");
  EXPECT_EQ(store->getInt("k"), 0);
  EXPECT_EQ(store->getString("k"), "back");
  EXPECT_THAT(store->entries(), ElementsAre(FieldsAre("k", false, 0, "back")));
}

TEST_F(StoreTest, NumericLookingStringsStayStrings) {
  auto store = open();
  // A column with numeric affinity would turn this text into the integer 123, and it would come
  // back as an int.
  store->setString("n", "123");
  EXPECT_EQ(store->getInt("n"), 0);
  EXPECT_EQ(store->getString("n"), "123");
  store.reset();
  EXPECT_THAT(open()->entries(), ElementsAre(FieldsAre("n", false, 0, "123")));
}

TEST_F(StoreTest, KeysAreCaseSensitive) {
  auto store = open();
  store->setInt("Volume", 1);
  store->setInt("volume", 2);
  EXPECT_EQ(store->getInt("Volume"), 1);
  EXPECT_EQ(store->getInt("volume"), 2);
  EXPECT_FALSE(store->hasKey("VOLUME"));
}

TEST_F(StoreTest, EraseAllRemovesEverythingDurably) {
  auto store = open();
  store->setInt("a", 1);
  store->setString("b", "two");
  store->eraseAll();
  EXPECT_THAT(store->entries(), IsEmpty());
  EXPECT_FALSE(store->hasKey("a"));
  EXPECT_EQ(store->getString("b"), "");

  store->setInt("after", 3);
  store.reset();
  EXPECT_THAT(open()->entries(), ElementsAre(FieldsAre("after", true, 3, "")));
}

TEST_F(StoreTest, EntriesAreSortedByKeyBytes) {
  auto store = open();
  store->setInt("b", 2);
  store->setString("é", "accent");
  store->setString("a", "alpha");
  store->setInt("B", 3);
  store->setInt("a.b", 4);
  // B is 0x42, a is 0x61, b is 0x62 and é starts with 0xC3, so byte order puts the capital first
  // and the accent last; a comes before a.b as its prefix.
  EXPECT_THAT(store->entries(),
              ElementsAre(FieldsAre("B", true, 3, ""), FieldsAre("a", false, 0, "alpha"),
                          FieldsAre("a.b", true, 4, ""), FieldsAre("b", true, 2, ""),
                          FieldsAre("é", false, 0, "accent")));
}

struct Hostile {
  const char* name;
  // std::string and not const char*, because one row contains a zero byte and the longest is built
  // at run time.
  std::string key;
  std::string value;
};

// The key with a zero byte after its a is followed by a plain a: if keys were cut at the zero byte
// the two would collide and the ten rows would come back as nine.
const Hostile kHostile[] = {
    {"quotes", "it's \"quoted\"", "'\"`"},
    {"injection", "'; DROP TABLE settings; --", "'); DELETE FROM settings; --"},
    {"sql keywords", "SELECT * FROM settings WHERE 1=1", "NULL"},
    {"placeholders", "?1 ?2 :name @x $y", "%s %d {}"},
    {"empty key", "", "for the empty key"},
    {"unicode", "ключ.🏍️.日本語", "värde ✓ ñ"},
    {"embedded nul", std::string("a\0b", 3), std::string("x\0y", 3)},
    {"prefix of the nul key", "a", "plain"},
    {"newlines", "line\none", "tab\tand\r\nnewline"},
    {"very long", std::string(100'000, 'k'), std::string(1 << 20, 'v')},
};

TEST_F(StoreTest, HostileKeysAndValuesAreStoredVerbatim) {
  LogCapture log;
  // Run on the store that wrote the values and again on a reopened one, to cover both the live
  // connection and the file.
  auto check = [](const SettingsStore& store) {
    for (const Hostile& h : kHostile) {
      SCOPED_TRACE(h.name);
      EXPECT_TRUE(store.hasKey(h.key));
      EXPECT_EQ(store.getString(h.key), h.value);
    }
    EXPECT_EQ(store.entries().size(), std::size(kHostile));
  };
  auto store = open();
  for (const Hostile& h : kHostile) store->setString(h.key, h.value);
  check(*store);
  store.reset();
  check(*open());
  EXPECT_THAT(errorLines(log), IsEmpty());
}

TEST_F(StoreTest, DefaultConstructedViewIsTheEmptyKey) {
  auto store = open();
  // A default view has a null data pointer. SQLite binds a null pointer as NULL, so the store has
  // to turn it into empty text for the key to match an empty string.
  store->setString(std::string_view{}, "v");
  EXPECT_EQ(store->getString(""), "v");
  store->setInt("", 5);
  EXPECT_EQ(store->getInt(std::string_view{}), 5);
  store->setString("k", std::string_view{});
  EXPECT_THAT(store->entries(),
              ElementsAre(FieldsAre("", true, 5, ""), FieldsAre("k", false, 0, "")));
}

TEST_F(StoreTest, ReopenKeepsValuesAndTypes) {
  {
    auto store = open();
    store->setInt("i", -5);
    store->setString("s", "kept");
    store->setInt("s2i", 1);
    store->setString("s2i", "now text");
  }
  LogCapture log;
  auto store = open();
  EXPECT_THAT(store->entries(),
              ElementsAre(FieldsAre("i", true, -5, ""), FieldsAre("s", false, 0, "kept"),
                          FieldsAre("s2i", false, 0, "now text")));
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(StoreTest, OpenCreatesMissingDirectories) {
  const fs::path nested = dir_ / "a" / "b" / SettingsStore::kFileName;
  SettingsStore::open(nested)->setInt("k", 1);
  EXPECT_EQ(SettingsStore::open(nested)->getInt("k"), 1);
}

TEST_F(StoreTest, OpenThrowsWhenTheDirectoryCannotExist) {
  // A plain file stands where a folder is needed, so creating the folder cannot succeed, even for
  // root.
  writeFile(dir_ / "plain-file", "x");
  EXPECT_THROW(SettingsStore::open(dir_ / "plain-file" / SettingsStore::kFileName),
               std::runtime_error);
}

// A locked file is healthy: it must not be moved aside.
TEST_F(StoreTest, FileLockedByAnotherConnectionIsLeftInPlace) {
  open()->setInt("k", 9);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // Exclusive locking mode keeps even readers out, also with a write-ahead log, until this
  // connection closes. The store then cannot open although the file is sound, and the reopen at
  // the end finds the value again.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  EXPECT_THROW(open(), std::runtime_error);
  sqlite3_close(other);
  EXPECT_THAT(asideCopies(), IsEmpty());
  EXPECT_EQ(open()->getInt("k"), 9);
}

// Builds a store with enough rows to span many pages.
void makeBigStore(const fs::path& file) {
  auto store = SettingsStore::open(file);
  // 200 values of 500 bytes are 100,000 bytes, more than the largest SQLite page of 65,536, so
  // halving the file or spoiling its second page hits real content.
  for (int i = 0; i < 200; ++i) store->setString("key" + std::to_string(i), std::string(500, 'v'));
}

// Our store with 300 keys, and beside it the -wal of another database (a valid one, with
// frames not yet checkpointed).
void makeStoreWithForeignWal(const fs::path& file) {
  {
    // Closed before the log is put beside it; a live connection could have its own -wal at that
    // path.
    auto store = SettingsStore::open(file);
    for (int i = 0; i < 300; ++i) store->setInt("key" + std::to_string(i), i);
  }
  const fs::path other = file.parent_path() / "other.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE scores(name TEXT, points INT);"
                         "INSERT INTO scores VALUES('x', 1), ('y', 2);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Copied while db is open: closing the last connection would move the frames into other.db and
  // delete the log. Automatic checkpoints are off for the same reason.
  fs::copy_file(other.string() + "-wal", file.string() + "-wal",
                fs::copy_options::overwrite_existing);
  sqlite3_close(db);
  fs::remove(other);
  fs::remove(other.string() + "-wal");
}

struct Damage {
  const char* name;
  // Gets the path of a store that does not exist yet and leaves the damaged file there, with no
  // connection open on it.
  std::function<void(const fs::path&)> make;
};

// Three kinds of trouble: files SQLite cannot read properly or whose counts do not add up, sound
// databases that are not ours, and our own file with a changed schema or a strange log. They share
// one expected outcome, so a new kind needs just a row here.
const Damage kDamage[] = {
    {"RandomBytes", [](const fs::path& f) { writeFile(f, randomBytes(8192, 1)); }},
    {"TruncatedInTheMiddle",
     [](const fs::path& f) {
       makeBigStore(f);
       fs::resize_file(f, fs::file_size(f) / 2);
     }},
    {"GarbledPage",
     [](const fs::path& f) {
       makeBigStore(f);
       std::string bytes = readFile(f);
       // Bytes 16 and 17 of the SQLite header hold the page size, high byte first: 0x10 0x00 gives
       // 4096. Page 2 then runs from offset 4096 to 8191. The casts keep bytes above 0x7F from
       // turning negative.
       const size_t pageSize =
           (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
       bytes.replace(pageSize, pageSize, randomBytes(pageSize, 2));  // page 2: the table root
       writeFile(f, bytes);
     }},
    {"BadFreelistCount",  // reads fine; only an integrity check notices
     [](const fs::path& f) {
       makeBigStore(f);
       std::string bytes = readFile(f);
       bytes[39] = 3;  // header: number of free pages
       writeFile(f, bytes);
     }},
    {"ForeignDatabase",
     [](const fs::path& f) {
       execSql(f, "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('x', 1);");
     }},
    {"LookalikeFromAnotherProgram",
     [](const fs::path& f) {
       execSql(f, "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;");
     }},
    {"OurFileWithAnotherTableShape",
     [](const fs::path& f) {
       // Created by the store itself first, so the swapped table is the one thing wrong with it.
       SettingsStore::open(f)->setInt("k", 1);
       execSql(f, "DROP TABLE settings; CREATE TABLE settings(name TEXT, data BLOB);");
     }},
    {"OurSchemaWithATrigger",  // would run another program's logic on every write
     [](const fs::path& f) {
       SettingsStore::open(f)->setInt("k", 1);
       execSql(f,
               "CREATE TABLE log(x); CREATE TRIGGER t AFTER INSERT ON settings "
               "BEGIN INSERT INTO log VALUES(new.key); END;");
     }},
    {"OurSchemaWithAView",
     [](const fs::path& f) {
       SettingsStore::open(f)->setInt("k", 1);
       execSql(f, "CREATE VIEW v AS SELECT key FROM settings;");
     }},
    {"ForeignWalBesideOurStore",  // the main file moved aside must be the file as it was
     [](const fs::path& f) { makeStoreWithForeignWal(f); }},
};

class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, IsMovedAsideOnceAndReplacedByAFreshStore) {
  GetParam().make(file_);
  // Read before the store opens, as the copy must match the file byte for byte; the check below
  // keeps two empty reads from passing as equal.
  const std::string original = readFile(file_);
  ASSERT_FALSE(original.empty());

  LogCapture log;
  std::unique_ptr<SettingsStore> store;
  ASSERT_NO_THROW(store = open());

  const auto copies = asideCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readFile(copies[0]), original);
  const auto errors = errorLines(log);
  // One problem, one line: it names both the original path and the copy, so a reader of the log
  // can find the old data.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr(file_.string()));
  EXPECT_THAT(errors[0], HasSubstr(copies[0].filename().string()));
  EXPECT_THAT(errors[0], Not(HasSubstr("\n")));

  EXPECT_THAT(store->entries(), IsEmpty());
  store->setInt("after", 5);
  store.reset();

  // The second opening must find the replacement healthy, or a new copy would pile up at each
  // start.
  LogCapture reopenLog;
  EXPECT_EQ(open()->getInt("after"), 5);
  EXPECT_THAT(errorLines(reopenLog), IsEmpty());
  EXPECT_EQ(asideCopies().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFileTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, ZeroLengthFileIsJustANewStore) {
  // SQLite takes an empty file as a new database, so there is nothing worth moving aside.
  writeFile(file_, "");
  LogCapture log;
  open()->setInt("k", 1);
  EXPECT_THAT(errorLines(log), IsEmpty());
  EXPECT_THAT(asideCopies(), IsEmpty());
  EXPECT_EQ(open()->getInt("k"), 1);
}

// Decision: anything at the path that is not a healthy store is moved aside, never deleted.
TEST_F(StoreTest, DirectoryAtThePathIsMovedAside) {
  fs::create_directories(file_);
  writeFile(file_ / "inside.txt", "keep");
  LogCapture log;
  auto store = open();
  EXPECT_EQ(errorLines(log).size(), 1u);
  const auto copies = asideCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readFile(copies[0] / "inside.txt"), "keep");
  EXPECT_TRUE(fs::is_regular_file(file_));
  store->setInt("k", 1);
  EXPECT_EQ(store->getInt("k"), 1);
}

TEST_F(StoreTest, JournalSiblingsMoveWithTheDamagedFile) {
  const fs::path wal = dir_ / "settings.db-wal";
  const fs::path journal = dir_ / "settings.db-journal";
  writeFile(file_, randomBytes(4096, 3));
  writeFile(wal, "old wal");
  writeFile(journal, "old journal");
  auto store = open();
  const auto copies = asideCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readFile(copies[0].string() + "-wal"), "old wal");
  EXPECT_EQ(readFile(copies[0].string() + "-journal"), "old journal");
  EXPECT_FALSE(fs::exists(journal));
  // The new store may create its own log under the same name, so the file may exist as long as it
  // is not the old one.
  if (fs::exists(wal)) {
    EXPECT_NE(readFile(wal), "old wal");
  }
  store->setInt("k", 1);
  EXPECT_EQ(store->getInt("k"), 1);
}

TEST_F(StoreTest, ForeignWalMovesAsideWithTheFileAndTheKeysCanBeRecovered) {
  makeStoreWithForeignWal(file_);
  const std::string wal = readFile(file_.string() + "-wal");
  open()->setInt("fresh", 1);
  const auto copies = asideCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readFile(copies[0].string() + "-wal"), wal);
  // Without the foreign log, the copy is the player's store with every key.
  fs::remove(copies[0].string() + "-wal");
  fs::remove(copies[0].string() + "-shm");
  // The copy is put under the usual file name in a folder of its own, away from the fresh store's
  // files.
  const fs::path recovered = dir_ / "recovered" / SettingsStore::kFileName;
  fs::create_directories(recovered.parent_path());
  fs::copy_file(copies[0], recovered);
  auto store = SettingsStore::open(recovered);
  EXPECT_EQ(store->entries().size(), 300u);
  EXPECT_EQ(store->getInt("key299"), 299);
}

TEST_F(StoreTest, RepeatedDamageKeepsEveryCopy) {
  const std::string first = randomBytes(4096, 4);
  const std::string second = randomBytes(4096, 5);
  writeFile(file_, first);
  open();
  writeFile(file_, second);
  open();
  std::vector<std::string> kept;
  for (const fs::path& p : asideCopies()) kept.push_back(readFile(p));
  // Compared by content and sorted, because the names do not reliably say which damage came first
  // when both copies are made within one second.
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> expected = {first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
}

// Kills the child on scope exit so a failed assertion never leaves it running.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  // wait() sets pid_ to -1, so a child already reaped is not signalled again; its id may by then
  // belong to another process.
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      // Without this the killed child would stay as a zombie.
      wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  // Call this before wait(): afterwards pid_ is -1, and kill(2) takes -1 as every process it may
  // signal.
  void kill(int sig) const { ::kill(pid_, sig); }

 private:
  pid_t pid_;
};

// Disk full, simulated with a file size limit in a child so this process keeps its limits.
TEST_F(StoreTest, FailedWriteIsLoggedAndNotThrown) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child leaves by _exit, so it does not run the fixture's TearDown, which would delete the
  // folder under the parent. Its results travel as bits in the exit code, since a failed EXPECT
  // here would not reach the parent.
  if (pid == 0) {
    int code = 0;
    try {
      auto store = open();
      store->setInt("small", 1);
      // No file may grow any more, so the next write-ahead log append fails.
      const auto full = static_cast<rlim_t>(
          std::max(fs::file_size(file_), fs::file_size(file_.string() + "-wal")));
      // By default this signal kills the process at the limit; ignored, the write fails with EFBIG
      // and the store has to handle it.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{full, full};
      setrlimit(RLIMIT_FSIZE, &limit);
      // Starts after the successful write, so the two failing calls must give exactly two lines.
      LogCapture log;
      store->setInt("small", 2);
      store->setString("big", std::string(1 << 20, 'x'));
      if (errorLines(log).size() != 2) code |= 1;
      if (log.count(file_.string()) != 2) code |= 2;
      if (store->hasKey("big")) code |= 4;
      if (store->getInt("small") != 1) code |= 8;
    } catch (...) {
      code = 64;
    }
    _exit(code);
  }
  Child child(pid);
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status));
  // 1: not one error line per failed write, 2: a line lacks the file, 4: a failed write is
  // visible, 8: old data lost, 64: threw.
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The parent checks the file itself: the first value survived and the failed writes left no
  // trace.
  LogCapture log;
  auto store = open();
  EXPECT_THAT(errorLines(log), IsEmpty());
  EXPECT_EQ(store->getInt("small"), 1);
  EXPECT_FALSE(store->hasKey("big"));
}

bool readInt(int fd, int& value) {
  char* out = reinterpret_cast<char*>(&value);
  size_t got = 0;
  // A pipe may deliver fewer bytes than asked, so this goes on at the offset reached. End of file
  // or an error returns false, and value may then be partly overwritten.
  while (got < sizeof value) {
    const ssize_t n = read(fd, out + got, sizeof value - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

TEST_F(StoreTest, AcknowledgedWritesSurviveSigkill) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    try {
      auto store = open();
      for (int i = 1; i < INT_MAX; ++i) {
        store->setInt("k", i);
        // Sent once setInt has returned, so a number in the pipe is a promise that the value is
        // stored.
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
      }
    } catch (...) {
    }
    _exit(2);
  }
  // If the parent kept this end open, the pipe would not reach end of file after the kill and the
  // loop that drains it would block.
  close(fds[1]);
  Child child(pid);

  constexpr int kAcksBeforeKill = 300;
  int acks = 0;
  int last = 0;
  // Values come in rising order, so the last one read is the highest acknowledged.
  for (int v; acks < kAcksBeforeKill && readInt(fds[0], v); ++acks) last = v;
  ASSERT_EQ(acks, kAcksBeforeKill) << "the writer stopped early";
  child.kill(SIGKILL);
  // Acknowledgements already in the pipe were sent after their write returned.
  for (int v; readInt(fds[0], v);) last = v;
  close(fds[0]);
  const int status = child.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  LogCapture log;
  // With 310 as the last acknowledgement, 310 and 311 are both right, while 309 is a lost write.
  const int stored = open()->getInt("k");
  EXPECT_GE(stored, last);
  EXPECT_LE(stored, last + 1);  // the write in flight when killed may or may not have landed
  EXPECT_THAT(errorLines(log), IsEmpty());
  EXPECT_THAT(asideCopies(), IsEmpty());
}

// Saves and restores the variables the data directory is resolved from.
class EnvGuard {
 public:
  EnvGuard() {
    for (auto& [name, value] : saved_) {
      // An unset variable stays nullopt, which is kept apart from one set to an empty string; the
      // destructor unsets the first and restores the second.
      if (const char* v = std::getenv(name)) value = v;
    }
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) set(name, value);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  // A test that changes another variable has to add it here, or the change leaks into later tests
  // of the process.
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"XDG_DATA_HOME", {}},
                                                                  {"HOME", {}}};
};

TEST(SettingsStoreDataDir, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;
  };
  const Case cases[] = {
      {"absolute xdg", "/xdg/data", "/home/u", "/xdg/data/kestrova"},
      {"relative xdg ignored", "rel/data", "/home/u", "/home/u/.local/share/kestrova"},
      {"empty xdg ignored", "", "/home/u", "/home/u/.local/share/kestrova"},
      {"no xdg", std::nullopt, "/home/u", "/home/u/.local/share/kestrova"},
  };
  // One guard serves the whole loop, because each case sets both variables before asking.
  EnvGuard guard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvGuard::set("XDG_DATA_HOME", c.xdg);
    EnvGuard::set("HOME", c.home);
    EXPECT_EQ(SettingsStore::defaultDataDir(), c.expected);
  }
}

TEST(SettingsStoreDataDir, WithoutHomeUsesTheAccountsHomeDirectory) {
  const passwd* pw = getpwuid(getuid());
  // A process may run under a user id that has no account entry; there is then no directory to
  // compare with.
  if (!pw || !pw->pw_dir || !*pw->pw_dir) GTEST_SKIP() << "no passwd entry for this user";
  EnvGuard guard;
  EnvGuard::set("XDG_DATA_HOME", std::nullopt);
  EnvGuard::set("HOME", std::nullopt);
  EXPECT_EQ(SettingsStore::defaultDataDir(), fs::path(pw->pw_dir) / ".local/share/kestrova");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Every row with its SQLite type and exact value, as SQLite itself prints them.
std::vector<std::string> rawRows(const fs::path& file) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // typeof and quote show what is stored without converting it: the key int holding 7 reads text
  // 'int' = integer 7. Ordering by key lets two dumps be compared directly.
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "SELECT typeof(key) || ' ' || quote(key) || ' = ' || typeof(value) "
                               "|| ' ' || quote(value) FROM settings ORDER BY key",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// Values another program (or an older build) may have left: none fits the game's int or text.
constexpr const char* kOddValues =
    "INSERT INTO settings VALUES('big', 1099511627777), ('min', -9223372036854775808),"
    "('real', 1.5), ('blob', x'00FF10'), ('null', NULL), ('bad-utf8', CAST(x'41FF42' AS TEXT)),"
    "('plain', 'text'), ('int', 7);";

TEST_F(StoreTest, SnapshotAndRestoreKeepEveryTypeByteForByte) {
  // Creates the file and its table, which the raw insert needs. With the eight odd rows that makes
  // nine.
  open()->setInt("seed", 1);
  execSql(file_, kOddValues);
  const auto before = rawRows(file_);
  ASSERT_EQ(before.size(), 9u);

  auto store = open();
  SettingsStore::Snapshot snapshot;
  ASSERT_TRUE(store->snapshot(snapshot));
  // A new value, a type change, an erase and a new key: restore has to undo these together, and
  // also remove what the snapshot lacks.
  store->setInt("big", 1);
  store->setString("real", "changed");
  store->eraseAll();
  store->setInt("new", 2);
  ASSERT_TRUE(store->restore(snapshot));
  // Read through a second connection while the store is open, so the restored rows must be
  // committed already.
  EXPECT_EQ(rawRows(file_), before);
  store.reset();
  EXPECT_EQ(rawRows(file_), before);
}

TEST_F(StoreTest, ValuesTheGameCannotHoldReadAsAbsentAreReportedOnceAndKept) {
  open()->setInt("seed", 1);
  execSql(file_, kOddValues);
  const auto before = rawRows(file_);
  LogCapture log;
  auto store = open();
  struct Case {
    const char* key;
    const char* reported;
  };
  // 1099511627777 is 2 to the 40th plus 1, so its low 32 bits are 1: a cut-down read would return
  // a believable number instead of 0.
  for (const Case& c : {Case{"big", "the integer 1099511627777, beyond 32 bits"},
                        Case{"min", "the integer -9223372036854775808, beyond 32 bits"},
                        Case{"real", "a REAL"}, Case{"blob", "a BLOB"}, Case{"null", "NULL"}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store->getInt(c.key), 0);
    EXPECT_EQ(store->getString(c.key), "");
    EXPECT_TRUE(store->hasKey(c.key));
    EXPECT_EQ(log.count(std::string("'") + c.key + "' holds " + c.reported), 1u);
  }
  EXPECT_THAT(store->entries(),
              ElementsAre(FieldsAre("bad-utf8", false, 0,
                                    "A\xFF"
                                    "B"),
                          FieldsAre("int", true, 7, ""), FieldsAre("plain", false, 0, "text"),
                          FieldsAre("seed", true, 1, "")));
  // Five keys were reported above. entries() leaves those five out and lists the other four.
  EXPECT_EQ(log.lines().size(), 5u);  // entries() reported nothing again
  EXPECT_THAT(errorLines(log), IsEmpty());
  store.reset();
  EXPECT_EQ(rawRows(file_), before);
}

// Root may write anything, so the access cases run in a child as "nobody".
int asNobody(const std::function<int()>& body) {
  // Forks so that the change of user ends with the child. The body returns its verdict as an exit
  // code, of which 8 bits survive, so it should stay clear of 64, the code for an exception, and
  // 100, for a failed user change.
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      // Group first: once setuid has given up root, setgid would be refused. Without root the body
      // runs as the current user.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
      code = body();
    } catch (...) {
      code = 64;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus its number, as a shell reports it, so it cannot look
  // like a 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> warningLines(const LogCapture& log) {
  std::vector<std::string> out;
  for (const LogLine& line : log.lines())
    if (line.level == LogLevel::Warning) out.push_back(line.text);
  return out;
}

TEST_F(StoreTest, ReadOnlyFileOpensReadOnlyAndSaysOnceThatProgressIsNotSaved) {
  {
    auto store = open();
    store->setInt("levels", 6);
    store->setString("playername", "Ann");
  }
  const std::string bytes = readFile(file_);
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_, fs::perms::all);  // the folder is writable; only the file is not
  const int code = asNobody([&] {
    LogCapture log;
    auto store = open();
    int bad = 0;
    if (!store->readOnly()) bad |= 1;
    if (store->getInt("levels") != 6 || store->getString("playername") != "Ann") bad |= 2;
    store->setInt("levels", 7);
    store->eraseAll();
    // Still 6: neither the write nor the erase took effect, not even for reads through this same
    // store.
    if (store->getInt("levels") != 6) bad |= 4;
    const auto warnings = warningLines(log);
    if (warnings.size() != 1 ||
        warnings[0].find("progress will not be saved") == std::string::npos ||
        warnings[0].find("the file is read-only") == std::string::npos)
      bad |= 8;
    if (!errorLines(log).empty()) bad |= 16;
    return bad;
  });
  // 1: not read-only, 2: values not read, 4: a write changed it, 8: not said once, 16: errors.
  EXPECT_EQ(code, 0);
  EXPECT_THAT(asideCopies(), IsEmpty());
  EXPECT_EQ(readFile(file_), bytes);
}

TEST_F(StoreTest, ReadOnlyFolderIsNamedAsTheFolder) {
  {
    auto store = open();
    store->setInt("levels", 3);
  }
  fs::permissions(file_, fs::perms::all);  // the file is writable; its folder is not
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  // With no store file to fall back on for reading, opening here has to throw, while the folder
  // above still allows a read-only store.
  const fs::path empty = dir_ / "empty";
  fs::create_directories(empty);
  const int code = asNobody([&] {
    int bad = 0;
    LogCapture log;
    auto store = open();
    if (!store->readOnly() || store->getInt("levels") != 3) bad |= 1;
    const auto warnings = warningLines(log);
    if (warnings.size() != 1 ||
        warnings[0].find("the folder " + dir_.string() + " is read-only") == std::string::npos)
      bad |= 2;
    try {
      SettingsStore::open(empty / SettingsStore::kFileName);
      bad |= 4;
    } catch (const std::runtime_error& e) {
      if (std::string(e.what()).find("the folder " + empty.string() + " is read-only") ==
          std::string::npos)
        bad |= 8;
    }
    return bad;
  });
  // 1: not opened read-only, 2: the warning does not name the folder, 4: no error without a
  // store, 8: that error does not name the folder.
  EXPECT_EQ(code, 0);
  EXPECT_THAT(asideCopies(), IsEmpty());
  EXPECT_EQ(open()->getInt("levels"), 3);
}

// Another program holds the write lock: writes wait in memory, are said once, read back, and
// are saved with the next write once the lock is gone.
TEST_F(StoreTest, LockedStoreKeepsWritesAndSavesThemWhenFree) {
  auto store = open();
  store->setInt("before", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock but leaves reading free, so the store can still read its
  // file while its own writes are refused.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  store->setInt("levels", 5);
  store->setString("playername", "Ann");
  store->setInt("levels", 6);
  // Three writes but two keys: the second value for levels replaces the first among those waiting.
  EXPECT_EQ(store->waitingWrites(), 2u);
  EXPECT_EQ(store->getInt("levels"), 6);
  EXPECT_EQ(store->getString("playername"), "Ann");
  // The listing merges the waiting values over the rows on disk, in the usual key order.
  EXPECT_THAT(store->entries(),
              ElementsAre(FieldsAre("before", true, 1, ""), FieldsAre("levels", true, 6, ""),
                          FieldsAre("playername", false, 0, "Ann")));
  EXPECT_EQ(warningLines(log).size(), 1u);
  EXPECT_THAT(warningLines(log)[0], HasSubstr("locked by another program"));

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  store->setInt("after", 2);
  EXPECT_EQ(store->waitingWrites(), 0u);
  EXPECT_THAT(errorLines(log), IsEmpty());
  store.reset();
  EXPECT_THAT(
      open()->entries(),
      ElementsAre(FieldsAre("after", true, 2, ""), FieldsAre("before", true, 1, ""),
                  FieldsAre("levels", true, 6, ""), FieldsAre("playername", false, 0, "Ann")));
}

TEST_F(StoreTest, WritesStillWaitingAtCloseAreSavedOrReported) {
  auto store = open();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  store->setInt("levels", 5);
  // The erase drops the waiting levels but must itself wait, because there may be rows on disk.
  // With kept, written after it, that makes two.
  store->eraseAll();
  store->setInt("kept", 1);
  EXPECT_EQ(store->getInt("levels"), 0);
  EXPECT_EQ(store->waitingWrites(), 2u);
  {
    LogCapture log;
    store.reset();  // still locked: not silent
    ASSERT_EQ(errorLines(log).size(), 1u);
    EXPECT_THAT(errorLines(log)[0], HasSubstr("2 waiting writes are lost"));
  }
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // Neither waiting write reached the file, which fits the report; a partial save would show up
  // here.
  EXPECT_THAT(open()->entries(), IsEmpty());
}

}  // namespace
}  // namespace platform
