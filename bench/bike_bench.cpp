// Eight bikes riding the test track through the whole engine (controller, wheels, physics,
// frame loop), and beside it the floor: bare Bullet with the same bodies, the same static track
// meshes and the same number of ray queries, stepped at the same rate (platform/physics/
// physics_floor.h). Both report simulated seconds per CPU second.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench_bikes.h"
#include "bike/BikeControl.h"
#include "content/track/track_geometry.h"
#include "content/track_scene.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_floor.h"

namespace {

constexpr int kBikes = 8;
const std::filesystem::path kContent = KESTROVA_CONTENT_DIR;

void BM_BikesOnTestTrack(benchmark::State& state) {
  platform::Engine engine;
  auto bikes = bench::loadBikesOnTrack(
      engine, "tracks/testtrack.json", false, kBikes,
      R"(, "override": [{"type": "BikeControl", "fields": {"isai": true, "activeControl": true}}])");
  for (BikeControl* b : bikes) b->accel = 0.5f;
  bench::measureSimRate(state, engine);
}
BENCHMARK(BM_BikesOnTestTrack)->Unit(benchmark::kMillisecond);

// The floor for the same eight bikes: bare Bullet with the engine's shapes and contact model, the
// track's solid meshes, two suspension rays per bike per step, riding the track.
std::vector<const platform::Mesh*> solidMeshes(const content::TrackGeometry& track) {
  std::vector<const platform::Mesh*> meshes{&track.road, &track.leftBarrier, &track.rightBarrier,
                                            &track.ground};
  for (const platform::Mesh& r : track.ramps) meshes.push_back(&r);
  return meshes;
}

// Bikes on the grid, placed as the engine benchmarks place them.
std::vector<platform::FloorBody> gridBodies(const content::TrackGeometry& track, int count) {
  std::vector<platform::FloorBody> bodies;
  for (int i = 0; i < count; ++i) {
    const content::Pose& slot = track.grid[static_cast<size_t>(i)];
    platform::FloorBody b;
    b.position = slot.position + slot.up * 0.75f;
    b.rotation = slot.rotation();
    bodies.push_back(b);
  }
  return bodies;
}

platform::FloorDriving alongTheRoad(const content::TrackGeometry& track) {
  platform::FloorDriving d;
  for (const content::Waypoint& w : track.waypoints) d.route.push_back(w.position);
  return d;
}

// Each iteration measures a lap in a fresh world (what a ray costs depends on where on the
// track it is cast); the time shown is CPU time per simulated second.
void runFloor(benchmark::State& state, const content::TrackGeometry& track, int bikes, int rays) {
  const auto meshes = solidMeshes(track);
  const auto bodies = gridBodies(track, bikes);
  const auto driving = alongTheRoad(track);
  const double lap = track.lapLength() / driving.speed;
  double rate = 0;
  for (auto _ : state) {
    const double r = platform::measurePhysicsFloor(meshes, bodies, rays * bikes, lap, driving)
                         .simSecondsPerCpuSecond;
    state.SetIterationTime(1 / r);
    rate += r;
  }
  state.counters["sim_s_per_cpu_s"] = rate / static_cast<double>(state.iterations());
}

void BM_BareBulletFloor(benchmark::State& state) {
  runFloor(state, *content::trackGeometry(kContent, "tracks/testtrack.json", false), kBikes, 2);
}
BENCHMARK(BM_BareBulletFloor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The floor of BM_BikesOnLevel1: five riders on level 1, each casting its two suspension rays
// and, per step, the 7.2 obstacle probes a rider casts at 60 frames a second (rounded to 9).
void BM_BareBulletFloorLevel1(benchmark::State& state) {
  runFloor(state, *content::trackGeometry(kContent, "tracks/level01.json", true), 5, 9);
}
BENCHMARK(BM_BareBulletFloorLevel1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
