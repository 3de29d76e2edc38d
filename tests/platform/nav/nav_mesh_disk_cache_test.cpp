// The navigation surface kept on disk: a cold cache writes a file, a warm one loads the very same
// surface, and a file that cannot be trusted, or a folder that cannot be written, costs a build.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "nav_fixture.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_disk_cache.h"

namespace nav_test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, because the iterators of a failed stream
// are at the end at once. A test that needs real content has to check the size itself.
std::vector<unsigned char> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Truncating drops the old content first, so a shorter vector leaves no tail of the earlier file
// behind, and an empty one leaves a file of zero bytes.
void writeBytes(const fs::path& file, const std::vector<unsigned char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Bare names, sorted because a directory is listed in no set order. With the error code, a folder
// that is missing or cannot be opened gives an empty list instead of an exception.
std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// Each engine of a test is one run of the game with the same cache folder.
class NavDiskCache : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests running at the same time out of each other's
  // folders. Leftovers under the same name are removed, and the folder is not created here, so a
  // cold run starts without one.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kestrova-navcache-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A new run: its own engine, the cache in `folder`.
  NavMesh& run(const std::optional<fs::path>& folder) {
    // Engines stay alive until the fixture is destroyed, so a test can compare the NavMesh of an
    // earlier run with that of a later one. The unique_ptr keeps each engine at its address while
    // the vector grows.
    engines_.push_back(std::make_unique<Engine>());
    NavMesh& nav = NavMesh::of(*engines_.back());
    nav.setCacheFolder(folder);
    return nav;
  }
  NavMesh& run() { return run(dir_); }

  // The name comes from the hash of the mesh with no transform and default settings, so it fits
  // only surfaces built from that mesh alone in the same way.
  fs::path fileOf(const Mesh& m) const {
    return NavMeshDiskCache(dir_).fileFor(NavMesh::geometryHash({&m}, {}, {}));
  }

  // The same surface: counts, and the corners of paths across it.
  static void expectSameSurface(NavMesh& a, NavMesh& b,
                                const std::vector<std::pair<Vec3, Vec3>>& trips) {
    // Coordinates are compared exactly, without a tolerance, since a loaded surface has to give
    // the very same corners. A failed ASSERT leaves only this helper; the calling test goes on.
    EXPECT_EQ(a.polygonCount(), b.polygonCount());
    EXPECT_EQ(a.tileCount(), b.tileCount());
    for (const auto& [from, to] : trips) {
      std::vector<Vec3> ca, cb;
      ASSERT_TRUE(a.findPath(from, to, ca));
      ASSERT_TRUE(b.findPath(from, to, cb));
      ASSERT_EQ(ca.size(), cb.size());
      for (size_t i = 0; i < ca.size(); ++i) {
        EXPECT_EQ(ca[i].x, cb[i].x);
        EXPECT_EQ(ca[i].y, cb[i].y);
        EXPECT_EQ(ca[i].z, cb[i].z);
      }
    }
  }

  fs::path dir_;
  std::vector<std::unique_ptr<Engine>> engines_;
};

const Mesh& longRing() {
  static const Mesh m = ring(300, 312, 720);  // several tiles
  return m;
}
// Radius 306 is the middle of the road between 300 and 312. The trips are two half loops, along x
// and along z, and a quarter loop.
const std::vector<std::pair<Vec3, Vec3>> kTrips = {
    {{306, 0, 0}, {-306, 0, 0}}, {{0, 0, 306}, {0, 0, -306}}, {{306, 0, 0}, {0, 0, 306}}};

TEST_F(NavDiskCache, AColdCacheWritesOneFileAndAWarmOneLoadsTheSameSurface) {
  NavMesh& cold = run();
  ASSERT_TRUE(cold.build({&longRing()}));
  EXPECT_EQ(cold.lastBuildSource(), NavMesh::Source::Built);
  ASSERT_GT(cold.tileCount(), 4);
  // One finished file and no temporary one beside it.
  EXPECT_EQ(filesIn(dir_), std::vector<fs::path>{fileOf(longRing()).filename()});

  // Capturing starts after the cold build, so the lines checked below are those of the warm run
  // alone.
  LogCapture log;
  NavMesh& warm = run();
  ASSERT_TRUE(warm.build({&longRing()}));
  EXPECT_EQ(warm.lastBuildSource(), NavMesh::Source::Disk);
  // A surface loaded from disk does not count as cached: the source says Disk while this flag
  // stays false.
  EXPECT_FALSE(warm.lastBuildCached());
  expectSameSurface(cold, warm, kTrips);
  EXPECT_TRUE(log.lines().empty());

  // Building again gives the same bytes, so processes racing to write agree.
  const auto first = readBytes(fileOf(longRing()));
  // With the file gone, a new engine has neither a memory nor a disk copy and has to build.
  fs::remove(fileOf(longRing()));
  ASSERT_TRUE(run().build({&longRing()}));
  EXPECT_EQ(readBytes(fileOf(longRing())), first);

  // Within a run the memory cache answers first.
  ASSERT_TRUE(warm.build({&longRing()}));
  EXPECT_EQ(warm.lastBuildSource(), NavMesh::Source::Memory);
}

// Each case spoils the ring's file, then a new run must notice, build, log it once and put the
// good file back. That last check is also what gives the next case an intact file to start from.
TEST_F(NavDiskCache, AFileThatCannotBeTrustedIsBuiltAgainAndReplaced) {
  const Mesh square = rect(-10, -10, 10, 10);
  // Built without a folder, so the surface the others are compared with owes nothing to the files
  // being damaged.
  NavMesh& reference = run(std::nullopt);
  ASSERT_TRUE(reference.build({&longRing()}));
  ASSERT_TRUE(run().build({&square}));
  ASSERT_TRUE(run().build({&longRing()}));
  const auto good = readBytes(fileOf(longRing()));
  const auto squareFile = readBytes(fileOf(square));
  // Keeps the offsets below in range: without it, good.size() - 100 could wrap round and the flip
  // at byte 20 could miss the data.
  ASSERT_GT(good.size(), 1000u);

  const std::string key = NavMesh::geometryHash({&longRing()}, {}, {});
  auto flipped = [&](size_t at) {
    auto b = good;
    // The XOR flips one bit, so the byte is sure to differ while the length stays the same.
    b[at] ^= 0x40;
    return b;
  };
  auto older = [&] {  // the format version follows the 8-byte magic
    auto b = good;
    // Taken from the constant, so the case stays one version behind when the format version is
    // raised.
    const uint32_t version = NavMeshDiskCache::kFormatVersion - 1;
    std::memcpy(b.data() + 8, &version, sizeof version);
    return b;
  };
  auto resized = [&](size_t size) {
    auto b = good;
    // Cuts the tail off or pads with zeros: a size one larger adds a single zero byte.
    b.resize(size);
    return b;
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"a byte of the surface changed",
       [&] { writeBytes(fileOf(longRing()), flipped(good.size() / 2)); }},
      {"the last byte changed", [&] { writeBytes(fileOf(longRing()), flipped(good.size() - 1)); }},
      {"the first byte changed", [&] { writeBytes(fileOf(longRing()), flipped(0)); }},
      {"a byte of its header changed", [&] { writeBytes(fileOf(longRing()), flipped(20)); }},
      {"an older format version", [&] { writeBytes(fileOf(longRing()), older()); }},
      {"cut short", [&] { writeBytes(fileOf(longRing()), resized(good.size() - 100)); }},
      {"cut inside its header", [&] { writeBytes(fileOf(longRing()), resized(20)); }},
      {"empty", [&] { writeBytes(fileOf(longRing()), {}); }},
      {"a byte too many", [&] { writeBytes(fileOf(longRing()), resized(good.size() + 1)); }},
      {"another surface's file", [&] { writeBytes(fileOf(longRing()), squareFile); }},
      {"a folder in its place",
       [&] {
         // The file has to go first, since a folder cannot be created under a name that a file
         // still holds.
         fs::remove(fileOf(longRing()));
         fs::create_directory(fileOf(longRing()));
       }},
      // Whole files whose surface is nonsense: only the surface's own checks can tell.
      {"its tiles scrambled",
       [&] {
         std::vector<unsigned char> junk(5000);
         // Keeps the low byte of the product, so the junk is the same on each run: i = 1 gives
         // 239, i = 2 gives 222, and the pattern repeats after 256 bytes.
         for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<unsigned char>(i * 7919);
         // Written through the cache's own store under the right key, so the file around the junk
         // is well formed. A failed ASSERT leaves only the lambda, and the case then runs on.
         ASSERT_EQ(NavMeshDiskCache(dir_).store(key, junk), "");
       }},
      {"no tiles", [&] { ASSERT_EQ(NavMeshDiskCache(dir_).store(key, {}), ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    LogCapture log;
    // A new engine starts with an empty memory cache, so this build has to look at the damaged
    // file.
    NavMesh& nav = run();
    ASSERT_TRUE(nav.build({&longRing()}));
    EXPECT_EQ(nav.lastBuildSource(), NavMesh::Source::Built);
    expectSameSurface(reference, nav, kTrips);
    EXPECT_EQ(log.count("building the surface again"), 1u);
    // Nothing half-written is left behind: the square's file and the ring's.
    EXPECT_EQ(filesIn(dir_).size(), 2u);
    // The good file cannot take the place of a folder, so this run also reports that its surface
    // was not kept. The empty folder is then removed and one more run writes the file for the
    // check below.
    if (fs::is_directory(fileOf(longRing()))) {
      EXPECT_EQ(log.count("not kept for next time"), 1u);
      fs::remove(fileOf(longRing()));
      ASSERT_TRUE(run().build({&longRing()}));
    }
    EXPECT_EQ(readBytes(fileOf(longRing())), good) << "replaced by the good file";
  }
}

TEST_F(NavDiskCache, AFolderThatCannotBeWrittenCostsABuildEachRunAndOneLine) {
  fs::create_directories(dir_);
  writeBytes(dir_ / "file", {1, 2, 3});
  struct Case {
    const char* name;
    fs::path folder;
    bool asRootToo;  // root writes into read-only folders
  };
  const Case cases[] = {
      {"a file where a folder should be", dir_ / "file" / "kestrova", true},
      {"a read-only folder", dir_ / "read-only", false},
  };
  fs::create_directories(dir_ / "read-only");
  // Reading and entering stay allowed, so filesIn can still list the folder and show that nothing
  // was written.
  fs::permissions(dir_ / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.asRootToo && ::geteuid() == 0) continue;
    // Two runs, because a failed write leaves nothing for the second one to load: both have to
    // build, and both log their single line.
    for (int runs = 0; runs < 2; ++runs) {
      LogCapture log;
      NavMesh& nav = run(c.folder);
      ASSERT_TRUE(nav.build({&longRing()}));
      EXPECT_EQ(nav.lastBuildSource(), NavMesh::Source::Built);
      EXPECT_EQ(log.count("not kept for next time"), 1u);
      EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_TRUE(filesIn(c.folder).empty());
  }
  // Write permission is given back so that TearDown can clear the folder even if something was
  // left inside it.
  fs::permissions(dir_ / "read-only", fs::perms::owner_all);
}

// Saves and restores the variables the cache folder is found from.
class CacheEnv {
 public:
  // The values are copied into strings, since later setenv calls may change what getenv pointed
  // to. A variable that is not set stays nullopt, which is not the same as one set to nothing.
  CacheEnv() {
    for (auto& [name, value] : saved_)
      if (const char* v = std::getenv(name)) value = v;
  }
  // Runs on an early return from a failed ASSERT too, so changed variables do not leak into later
  // tests of the process.
  ~CacheEnv() {
    for (const auto& [name, value] : saved_) set(name, value);
  }
  CacheEnv(const CacheEnv&) = delete;
  CacheEnv& operator=(const CacheEnv&) = delete;
  // No value removes the variable, while an empty string sets it to empty. The folder test has
  // cases for both.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

 private:
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"XDG_CACHE_HOME", {}},
                                                                  {"HOME", {}}};
};

TEST(NavCacheFolder, FollowsXdgCacheHomeThenHomeAndElseThereIsNone) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg, home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"absolute xdg", "/xdg/cache", "/home/u", "/xdg/cache/kestrova"},
      {"relative xdg ignored", "rel/cache", "/home/u", "/home/u/.cache/kestrova"},
      {"empty xdg ignored", "", "/home/u", "/home/u/.cache/kestrova"},
      {"no xdg", std::nullopt, "/home/u", "/home/u/.cache/kestrova"},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
      {"relative home", std::nullopt, "home/u", std::nullopt},
      {"empty both", "", "", std::nullopt},
  };
  // Made before the first set, so that it saves the values the process came with and not those of
  // a case.
  CacheEnv guard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CacheEnv::set("XDG_CACHE_HOME", c.xdg);
    CacheEnv::set("HOME", c.home);
    EXPECT_EQ(NavMeshDiskCache::userFolder(), c.expected);
  }
}

TEST(NavCacheFolder, WithoutOneSurfacesAreBuiltEveryTimeAndThatIsSaidOnce) {
  // The variables are cleared before the engine exists, so whenever it looks for a folder it finds
  // none.
  CacheEnv guard;
  CacheEnv::set("XDG_CACHE_HOME", std::nullopt);
  CacheEnv::set("HOME", std::nullopt);
  LogCapture log;
  Engine engine;
  NavMesh& nav = NavMesh::of(engine);
  // Two different meshes, so the second build cannot be answered from memory and has to go through
  // the missing folder again without a second log line.
  const Mesh square = rect(-10, -10, 10, 10), track = ring(40, 52, 96);
  ASSERT_TRUE(nav.build({&square}));
  EXPECT_EQ(nav.lastBuildSource(), NavMesh::Source::Built);
  ASSERT_TRUE(nav.build({&track}));
  EXPECT_EQ(nav.lastBuildSource(), NavMesh::Source::Built);
  EXPECT_FALSE(nav.cacheFolder().has_value());
  EXPECT_EQ(log.count("neither XDG_CACHE_HOME nor HOME"), 1u);
}

// Holds only while the environment is as the test run set it up, so it also depends on CacheEnv
// restoring XDG_CACHE_HOME after the tests above.
TEST(NavCacheFolder, TheTestsKeepTheirCacheInTheBuildTree) {
  ASSERT_NE(std::getenv("XDG_CACHE_HOME"), nullptr);
  EXPECT_EQ(NavMeshDiskCache::userFolder(), fs::path(KESTROVA_TEST_CACHE_HOME) / "kestrova");
}

}  // namespace
}  // namespace nav_test
