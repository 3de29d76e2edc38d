// Five computer riders racing level 1 through the whole engine: the riders' navigation and
// obstacle probes (12 m ahead, as the race scene sets them), the bike controller, wheels,
// physics and the frame loop. Reports simulated seconds per CPU second; the physics floor for
// the same five bikes is BM_BareBulletFloorLevel1 (bike_bench.cpp).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bike/BikeControl.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace {

constexpr int kRiders = 5;
const std::filesystem::path kContent = KESTROVA_CONTENT_DIR;

void BM_BikesOnLevel1(benchmark::State& state) {
  content::registerAll();
  auto scene = std::filesystem::temp_directory_path() / "kestrova-bench-level1.json";
  {
    std::ofstream out(scene);
    out << R"({"objects": [{"name": "T", "generate": {"type": "track", "track": "tracks/level01.json"}})";
    for (int i = 0; i < kRiders; ++i)
      out << R"(, {"name": "R)" << i << R"(", "prefab": "prefabs/bike.json",
        "components": [{"type": "BikeAIController", "fields": {"frontWheel": "AxleFront", "limitSpeed": true,
                                                                "wideRayLength": 12, "tightRayLength": 12}}],
        "override": [{"type": "BikeControl", "fields": {"isai": true, "activeControl": true}}]})";
    out << "]}";
  }
  platform::Engine engine;
  content::SceneLoader loader(kContent);
  loader.load(engine.world(), scene.string());
  std::filesystem::remove(scene);
  auto bikes = engine.world().findObjectsOfType<BikeControl>();
  for (size_t i = 0; i < bikes.size(); ++i) {
    auto& slot = engine.world().findPath("/T/Grid/Slot" + std::to_string(i))->transform();
    bikes[i]->transform().setPositionAndRotation(slot.position() + slot.up() * 0.75f,
                                                 slot.rotation());
  }
  engine.runFrames(60);  // settle
  double simulated = 0;
  for (auto _ : state) {
    engine.runFrames(60);
    simulated += 1.0;
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  int crashed = 0;
  for (BikeControl* b : bikes) crashed += b->crash || b->transform().up().y < 0.5f;
  state.counters["fallen"] = crashed;
}
// A fixed two minutes, well over a lap: what a second costs depends on where on the track it is.
BENCHMARK(BM_BikesOnLevel1)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
