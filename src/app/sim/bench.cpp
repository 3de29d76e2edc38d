#include "app/sim/bench.h"

#include <sys/resource.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "app/sim/race.h"
#include "app/sim/race_scene.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics_floor.h"
#include "platform/render/mesh_filter.h"
#include "race/GameManager.h"
#include "shared/LevelGroups.h"
#include "shared/WaypointContainer.h"

namespace sim {

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Each level's surface made ready as a race's set-up does it: built, or loaded from the disk cache.
std::vector<double> navmeshBuildMs(const std::filesystem::path& contentRoot) {
  std::vector<double> ms;
  for (int level = 1; level <= 10; ++level) {
    platform::Engine engine;
    engine.scenes().loadNow(prepareRace(engine, contentRoot, level));
    const platform::NavMesh& nav = platform::NavMesh::of(engine);
    ms.push_back(nav.ready() ? nav.lastBuildMs() : -1);
  }
  return ms;
}

// The race's bodies and rays in bare physics: level 1's solid track meshes in world space, one
// box per racer on its start pose, two wheel rays a step and the riders' six probes a frame.
double physicsFloor(const std::filesystem::path& contentRoot, double seconds) {
  platform::Engine engine;
  engine.scenes().loadNow(prepareRace(engine, contentRoot, 1));
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* level = gm ? levelChild(gm->levelsobj, 1) : nullptr;
  if (!level) return 0;
  std::vector<platform::Mesh> world;
  // The solid parts: road, barriers, ground and any ramps.
  for (platform::Transform* t : level->transform().children()) {
    const std::string& name = t->gameObject().name();
    const bool solid = name == "Road" || name == "LeftBarrier" || name == "RightBarrier" ||
                       name == "Ground" || name.rfind("Ramp", 0) == 0;
    auto* filter = solid ? t->gameObject().getComponent<platform::MeshFilter>() : nullptr;
    if (!filter || !filter->mesh) continue;
    platform::Mesh m = *filter->mesh;
    for (platform::Vec3& v : m.vertices) v = t->transformPoint(v);
    world.push_back(std::move(m));
  }
  std::vector<const platform::Mesh*> meshes;
  for (const auto& m : world) meshes.push_back(&m);
  std::vector<platform::FloorBody> bodies;
  auto add = [&](const platform::GameObject& o) {
    platform::FloorBody b;
    b.position = o.transform().position();
    b.rotation = o.transform().rotation();
    bodies.push_back(b);
  };
  if (gm->PlayerBike) add(*gm->PlayerBike);
  for (auto& h : gm->Aibikes)
    if (h && h->activeInHierarchy()) add(*h);
  platform::FloorDriving driving;
  if (auto* w = level->getComponentInChildren<WaypointContainer>()) driving.route = w->waypoints;
  constexpr int kRaysPerStep = 2 + 6 * 60 / 50;  // wheels each step, probes each 1/60 s frame
  return platform::measurePhysicsFloor(meshes, bodies, kRaysPerStep, seconds, driving);
}

double round2(double v) {
  return std::round(v * 100) / 100;
}

}  // namespace

int benchCommand(const BenchOptions& options, std::ostream& out, std::ostream& err) {
  if (options.runs < 1) {
    err << "kestrova-sim bench: --runs is at least 1\n";
    return 2;
  }
  std::vector<double> rates;
  double simulated = 0;
  try {
    for (int i = 0; i < options.runs; ++i) {
      RaceOptions race;
      race.level = 1;
      race.seed = static_cast<uint64_t>(i + 1);
      race.player = PlayerMode::Autopilot;
      race.contentRoot = options.contentRoot;
      const RaceResult r = runRace(race);
      rates.push_back(r.cpuSeconds > 0 ? r.simulatedSeconds / r.cpuSeconds : 0);
      simulated += r.simulatedSeconds;
    }
  } catch (const std::exception& e) {
    err << "kestrova-sim bench: " << e.what() << "\n";
    return 2;
  }
  const std::vector<double> nav = navmeshBuildMs(options.contentRoot);
  const double rate = median(rates);
  std::vector<double> floors;
  for (int i = 0; i < options.runs; ++i)
    floors.push_back(physicsFloor(options.contentRoot, simulated / options.runs));
  const double floor = median(floors);
  const double ratio = rate > 0 ? floor / rate : 0;

  if (options.json) {
    nlohmann::ordered_json j;
    j["level"] = 1;
    j["runs"] = options.runs;
    j["sim_seconds_per_cpu_second"] = round2(rate);
    nlohmann::ordered_json each = nlohmann::ordered_json::array();
    for (double r : rates) each.push_back(round2(r));
    j["runs_sim_seconds_per_cpu_second"] = each;
    j["floor_sim_seconds_per_cpu_second"] = round2(floor);
    j["floor_ratio"] = round2(ratio);
    j["simulated_seconds_per_run"] = round2(simulated / options.runs);
    j["peak_rss_mb"] = round2(peakRssMb());
    nlohmann::ordered_json navJson = nlohmann::ordered_json::array();
    for (double m : nav) navJson.push_back(round2(m));
    j["navmesh_build_ms"] = navJson;
    out << j.dump() << "\n";
    return 0;
  }
  out << "race of level 1, full field, " << options.runs << " runs\n";
  out << "  simulated seconds per CPU second (median): " << round2(rate) << "\n";
  out << "  bare physics floor, same bodies and rays: " << round2(floor) << " (the race costs "
      << round2(ratio) << " times the floor)\n";
  out << "  peak memory: " << round2(peakRssMb()) << " MB\n";
  out << "  navigation surface build (ms), levels 1-10:";
  for (double m : nav) out << " " << round2(m);
  out << "\n";
  return 0;
}

}  // namespace sim
