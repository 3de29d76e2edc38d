// Every test binary (and every program it starts) keeps its caches in the build tree, never in
// the user's own cache folder. Shared by the binaries, as races in parallel processes share it.

#include <cstdlib>

namespace {

const bool kCacheHomeSet = [] {
  setenv("XDG_CACHE_HOME", KESTROVA_TEST_CACHE_HOME, 1);
  return true;
}();

}  // namespace
