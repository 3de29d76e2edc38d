// What a crash costs: one bike on the test track, five seconds from the moment its rider is
// thrown off (the ragdoll live, the bike lying on its visual wheels until the rest time is over)
// against the same five seconds riding on. Reports CPU milliseconds per five seconds and the
// bodies rebuilt meanwhile. For instruction counts run under callgrind with
// --toggle-collect='*runFiveSeconds*'.

#include <benchmark/benchmark.h>

#include "bench_bikes.h"
#include "bike/BikeAnimation.h"
#include "platform/core/cpu_clock.h"
#include "platform/physics/physics_world.h"

namespace {

[[gnu::noinline]] void runFiveSeconds(platform::Engine& engine) {
  engine.runFrames(300);
}

void fiveSeconds(benchmark::State& state, bool crash) {
  double rebuilds = 0;
  for (auto _ : state) {
    platform::Engine engine;
    auto bikes = bench::loadBikesOnTrack(
        engine, "tracks/testtrack.json", false, 1,
        R"(, "override": [{"type": "BikeControl", "fields": {"isai": true, "activeControl": true}}])");
    BikeControl& bike = *bikes.at(0);
    bike.accel = 0.5f;
    engine.runFrames(120);  // on the grid and away
    if (crash) bike.gameObject().getComponentInChildren<BikeAnimation>()->BikeCrash();
    const platform::PhysicsWorld& physics = platform::PhysicsWorld::of(engine);
    const uint64_t builds = physics.workCounts().bodyBuilds;
    const double start = platform::threadCpuSeconds();
    runFiveSeconds(engine);
    state.SetIterationTime(platform::threadCpuSeconds() - start);
    rebuilds += static_cast<double>(physics.workCounts().bodyBuilds - builds);
  }
  state.counters["body_builds"] = rebuilds / static_cast<double>(state.iterations());
}

void BM_RidingFiveSeconds(benchmark::State& state) {
  fiveSeconds(state, false);
}
BENCHMARK(BM_RidingFiveSeconds)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CrashedFiveSeconds(benchmark::State& state) {
  fiveSeconds(state, true);
}
BENCHMARK(BM_CrashedFiveSeconds)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
