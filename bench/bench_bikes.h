#pragma once
// A generated track with bikes on its grid, loaded through the whole engine, for the benchmarks
// that ride bikes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bike/BikeControl.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace bench {

// `count` bikes from the bike prefab on grid slots 0, 1, ..., each bike entry carrying the JSON
// members in `bikeMembers` (which must start with a comma).
inline std::vector<BikeControl*> loadBikesOnTrack(platform::Engine& engine,
                                                  const std::string& track, bool levelLimits,
                                                  int count, const std::string& bikeMembers) {
  content::registerAll();
  const auto scene = std::filesystem::temp_directory_path() / "kestrova-bench-bikes.json";
  {
    std::ofstream out(scene);
    out << R"({"objects": [{"name": "T", "generate": {"type": "track", "track": ")" << track
        << R"(", "levelLimits": )" << (levelLimits ? "true" : "false") << "}}";
    for (int i = 0; i < count; ++i)
      out << R"(, {"name": "B)" << i << R"(", "prefab": "prefabs/bike.json")" << bikeMembers << "}";
    out << "]}";
  }
  content::SceneLoader loader(KESTROVA_CONTENT_DIR);
  loader.load(engine.world(), scene.string());
  std::filesystem::remove(scene);
  auto bikes = engine.world().findObjectsOfType<BikeControl>();
  for (size_t i = 0; i < bikes.size(); ++i) {
    auto& slot = engine.world().findPath("/T/Grid/Slot" + std::to_string(i))->transform();
    bikes[i]->transform().setPositionAndRotation(slot.position() + slot.up() * 0.75f,
                                                 slot.rotation());
  }
  return bikes;
}

// Settles the scene for a second, then runs it a simulated second per iteration and reports the
// rate as sim_s_per_cpu_s.
inline void measureSimRate(benchmark::State& state, platform::Engine& engine) {
  engine.runFrames(60);
  double simulated = 0;
  for (auto _ : state) {
    engine.runFrames(60);
    simulated += 1.0;
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

}  // namespace bench
