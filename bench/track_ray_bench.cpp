// Ray queries against a race track through the engine's physics world, by the kinds a race casts:
// the wheels' short rays down, the computer riders' obstacle probes along the road at wheel
// height (12 m ahead, 3 m aside), and the race runner's long look down. Level 1's road, barriers,
// ground and brake-zone triggers, no bikes. Reported per ray.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "content/register_content.h"
#include "content/scene_loader.h"
#include "content/track/track_geometry.h"
#include "content/track_scene.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace {

using namespace platform;

const std::filesystem::path kContent = KESTROVA_CONTENT_DIR;

struct Ray {
  Vec3 origin, direction;
  float length;
};

enum class Kind { Wheel, Probe, LookDown };

// Rays spread evenly round the lap and across the road, as a race would cast them.
std::vector<Ray> raysOf(const content::TrackGeometry& track, Kind kind) {
  std::vector<Ray> rays;
  const int spots = 512;
  for (int i = 0; i < spots; ++i) {
    const content::Pose p =
        track.poseAt(track.lapLength() * static_cast<float>(i) / spots)
            .shifted(track.poseAt(0).width * (static_cast<float>(i % 7) / 7.0f - 0.45f));
    switch (kind) {
      case Kind::Wheel:
        rays.push_back({p.position + p.up * 0.6f, -p.up, 0.95f});
        break;
      case Kind::Probe:
        for (float degrees : {25.0f, -25.0f, 7.0f, -7.0f, 90.0f, -90.0f})
          rays.push_back({p.position + p.up * 0.3f, Quat::angleAxis(degrees, p.up) * p.forward,
                          std::fabs(degrees) > 45 ? 3.0f : 12.0f});
        break;
      case Kind::LookDown:
        rays.push_back({p.position + Vec3{0, 0.5f, 0}, {0, -1, 0}, 30.0f});
        break;
    }
  }
  return rays;
}

void BM_TrackRays(benchmark::State& state) {
  content::registerAll();
  auto scene = std::filesystem::temp_directory_path() / "kestrova-bench-track-rays.json";
  {
    std::ofstream out(scene);
    out << R"({"objects": [{"name": "T", "generate": {"type": "track", "track": "tracks/level01.json"}}]})";
  }
  Engine engine;
  content::SceneLoader loader(kContent);
  loader.load(engine.world(), scene.string());
  engine.runFrames(1);
  std::filesystem::remove(scene);
  auto track = content::trackGeometry(kContent, "tracks/level01.json", true);
  const std::vector<Ray> rays = raysOf(*track, static_cast<Kind>(state.range(0)));
  PhysicsWorld& physics = PhysicsWorld::of(engine);
  int hits = 0;
  for (auto _ : state)
    for (const Ray& r : rays) {
      RaycastHit hit;
      hits +=
          physics.raycast(r.origin, r.direction, hit, r.length, kAllLayers, TriggerPolicy::Collide);
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rays.size()));
  state.counters["hit_share"] =
      static_cast<double>(hits) / static_cast<double>(state.iterations() * rays.size());
}
BENCHMARK(BM_TrackRays)
    ->ArgName("kind")
    ->Arg(static_cast<int>(Kind::Wheel))
    ->Arg(static_cast<int>(Kind::Probe))
    ->Arg(static_cast<int>(Kind::LookDown));

}  // namespace
