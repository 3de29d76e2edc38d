// Navmesh build time for a race-length loop: a 4 km ring strip, 12 m wide, built from scratch
// each iteration (the memory cache is cleared and there is no disk cache, so the measured build is
// a real one), and the same surface loaded from the disk cache.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/nav/nav_mesh.h"
#include "platform/render/mesh.h"

namespace {

using namespace platform;

Mesh ringStrip(float length, float width, int segments) {
  const float mid = length / (2 * std::numbers::pi_v<float>);
  const float inner = mid - width / 2, outer = mid + width / 2;
  Mesh m;
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * i / segments;
    m.vertices.push_back({inner * std::cos(a), 0, inner * std::sin(a)});
    m.vertices.push_back({outer * std::cos(a), 0, outer * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = 2 * i, b = a + 1, c = 2 * ((i + 1) % segments), d = c + 1;
    m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
  }
  return m;
}

void BM_NavMeshBuildRing(benchmark::State& state) {
  const Mesh track = ringStrip(4000, 12, 2000);  // 2 m segments
  Engine engine;
  NavMesh& nav = NavMesh::of(engine);
  nav.setCacheFolder(std::nullopt);
  double totalMs = 0;
  for (auto _ : state) {
    nav.clearCache();
    if (!nav.build({&track})) state.SkipWithError("navmesh build failed");
    totalMs += nav.lastBuildMs();
  }
  state.counters["build_ms"] = benchmark::Counter(totalMs / state.iterations());
  state.counters["polygons"] = nav.polygonCount();
  state.counters["tiles"] = nav.tileCount();
}
BENCHMARK(BM_NavMeshBuildRing)->Unit(benchmark::kMillisecond);

void BM_NavMeshLoadRingFromDisk(benchmark::State& state) {
  const Mesh track = ringStrip(4000, 12, 2000);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kestrova-nav-bench-" + std::to_string(::getpid()));
  Engine engine;
  NavMesh& nav = NavMesh::of(engine);
  nav.setCacheFolder(dir);
  if (!nav.build({&track})) state.SkipWithError("navmesh build failed");  // writes the file
  double totalMs = 0;
  for (auto _ : state) {
    nav.clearCache();
    if (!nav.build({&track}) || nav.lastBuildSource() != NavMesh::Source::Disk)
      state.SkipWithError("navmesh not loaded from the disk cache");
    totalMs += nav.lastBuildMs();
  }
  state.counters["load_ms"] = benchmark::Counter(totalMs / state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NavMeshLoadRingFromDisk)->Unit(benchmark::kMillisecond);

}  // namespace
