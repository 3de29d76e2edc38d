// Five computer riders racing level 1 through the whole engine: the riders' navigation and
// obstacle probes (12 m ahead, as the race scene sets them), the bike controller, wheels,
// physics and the frame loop. Reports simulated seconds per CPU second; the physics floor for
// the same five bikes is BM_BareBulletFloorLevel1 (bike_bench.cpp).

#include <benchmark/benchmark.h>

#include "bench_bikes.h"

namespace {

constexpr int kRiders = 5;

void BM_BikesOnLevel1(benchmark::State& state) {
  platform::Engine engine;
  auto bikes = bench::loadBikesOnTrack(engine, "tracks/level01.json", true, kRiders, R"(,
      "components": [{"type": "BikeAIController", "fields": {"frontWheel": "AxleFront",
          "limitSpeed": true, "wideRayLength": 12, "tightRayLength": 12}}],
      "override": [{"type": "BikeControl", "fields": {"isai": true, "activeControl": true}}])");
  bench::measureSimRate(state, engine);
  int crashed = 0;
  for (BikeControl* b : bikes) crashed += b->crash || b->transform().up().y < 0.5f;
  state.counters["fallen"] = crashed;
}
// A fixed two minutes, well over a lap: what a second costs depends on where on the track it is.
BENCHMARK(BM_BikesOnLevel1)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
