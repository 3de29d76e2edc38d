/*
 * Measures how fast races load and run by racing each requested level several times, one child
 * process at a time, then compares the first listed level with bare physics. benchCommand checks
 * its options and calls raceInChild, which starts this same program with `bench-race`; on that
 * side benchRaceCommand runs the race and writes its figures as JSON to stdout, a pipe the parent
 * reads. The two sides share nothing but the arguments, the JSON key names and the monotonic
 * clock. The floor comes after the races because its body count, ray rate and duration are medians
 * of their figures. Any failure on the way ends the whole bench with exit code 2.
 */
#include "app/sim/bench.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/sim/race.h"
#include "app/sim/race_scene.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_floor.h"
#include "platform/render/mesh_filter.h"
#include "race/GameManager.h"
#include "shared/LevelGroups.h"
#include "shared/WaypointContainer.h"

// POSIX leaves this declaration to the program; it is passed to posix_spawn so that the child runs
// with the parent's environment.
extern char** environ;

namespace sim {

namespace {

// Takes the vector by value because it sorts it, so the caller's run order survives. An even count
// averages the middle two: {4, 1, 3, 2} gives 2.5. No values give 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The high-water mark of the calling process, not its present use. That is why it is read in the
// race's own process, after the race.
double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// On Linux this clock is shared by all processes of the machine, so a time taken in the child can
// be compared with one taken in the parent.
double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Two decimals for output: 1.236 becomes 123.6, then 124, then 1.24. Calculations use the
// unrounded values.
double round2(double v) {
  return std::round(v * 100) / 100;
}

// One race in a process of its own, started from this program as a player starts it; its
// figures, with the load counted from just before the process was started.
struct ChildRace {
  double loadMs = 0, loadCpuMs = 0;
  double racingSeconds = 0, racingCpuSeconds = 0;
  double steps = 0, rays = 0, bodies = 0;
  double peakRssMb = 0, navmeshMs = -1;
};

// Blocks until the child has exited, so races started through here run one after another. Throws
// when the child can't be started, ends badly or prints something other than a JSON object with
// the expected first key.
ChildRace raceInChild(int level, uint64_t seed, const std::filesystem::path& contentRoot) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write end becomes the child's stdout and both original descriptors are closed there.
  // Stderr is left as inherited, so the child's error message still reaches the user.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<std::string> args = {
      "kestrova-sim", "bench-race",         "--level",   std::to_string(level),
      "--seed",       std::to_string(seed), "--content", contentRoot.string()};
  // argv points into the strings of `args`, so `args` must stay alive and unchanged until the
  // spawn. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const double started = monotonicSeconds();
  pid_t pid = 0;
  // /proc/self/exe names the running binary itself, so parent and child are the same build
  // wherever it is installed. posix_spawn returns its error number instead of setting errno.
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or the read loop below would never see end of file.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start a race process");
  }
  std::string text;
  char buffer[4096];
  // Reads to end of file before waiting for the exit: a child blocked on a full pipe would never
  // finish if the parent waited first. A read interrupted by a signal is tried again.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string which =
      "the race of level " + std::to_string(level) + ", seed " + std::to_string(seed);
  // A child killed by a signal fails this test as well as one that returned 2 from
  // benchRaceCommand.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(which + " failed in its process");
  // With exceptions off, bad text yields a discarded value, which is not an object and so falls
  // into the check below. Anything else the child printed to stdout would end up here too.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("first_frame_monotonic"))
    throw std::runtime_error(which + " printed no figures");
  ChildRace r;
  // Start in the parent to first frame in the child: 100.0 s and 101.25 s give 1250 ms, process
  // start-up included.
  r.loadMs = (j["first_frame_monotonic"].get<double>() - started) * 1000;
  r.loadCpuMs = j["load_cpu_ms"].get<double>();
  r.racingSeconds = j["racing_simulated_seconds"].get<double>();
  r.racingCpuSeconds = j["racing_cpu_seconds"].get<double>();
  r.steps = j["racing_steps"].get<double>();
  r.rays = j["racing_rays"].get<double>();
  r.bodies = j["bodies"].get<double>();
  r.peakRssMb = j["peak_rss_mb"].get<double>();
  r.navmeshMs = j["navmesh_build_ms"].get<double>();
  return r;
}

// Level 1's solid track meshes in world space and the race's start poses, for the floor.
struct FloorScene {
  std::vector<platform::Mesh> meshes;
  std::vector<platform::FloorBody> starts;
  std::vector<platform::Vec3> route;
};

// Loads the level in an engine local to this function, so all that is returned is copied out
// before the engine goes. Without a race controller or a child for the level, the scene comes back
// empty.
FloorScene floorScene(const std::filesystem::path& contentRoot, int level) {
  platform::Engine engine;
  engine.scenes().loadNow(prepareRace(engine, contentRoot, level));
  FloorScene scene;
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* track = gm ? levelChild(gm->levelsobj, level) : nullptr;
  if (!track) return scene;
  // The solid parts: road, barriers, ground and any ramps.
  for (platform::Transform* t : track->transform().children()) {
    const std::string& name = t->gameObject().name();
    const bool solid = name == "Road" || name == "LeftBarrier" || name == "RightBarrier" ||
                       name == "Ground" || name.rfind("Ramp", 0) == 0;
    auto* filter = solid ? t->gameObject().getComponent<platform::MeshFilter>() : nullptr;
    if (!filter || !filter->mesh) continue;
    // Works on a copy, so the vertices moved to world space don't alter the mesh the filter holds.
    platform::Mesh m = *filter->mesh;
    for (platform::Vec3& v : m.vertices) v = t->transformPoint(v);
    scene.meshes.push_back(std::move(m));
  }
  auto add = [&](const platform::GameObject& o) {
    platform::FloorBody b;
    b.position = o.transform().position();
    b.rotation = o.transform().rotation();
    scene.starts.push_back(b);
  };
  // The player's pose goes first, then those of the active riders; floorBodies hands out places in
  // this order.
  if (gm->PlayerBike) add(*gm->PlayerBike);
  for (auto& h : gm->Aibikes)
    if (h && h->activeInHierarchy()) add(*h);
  if (auto* w = track->getComponentInChildren<WaypointContainer>()) scene.route = w->waypoints;
  return scene;
}

// The bodies of the floor: as many as the race has, on its grid; more than the grid holds stand
// in a second row behind the last.
std::vector<platform::FloorBody> floorBodies(const FloorScene& scene, int count) {
  std::vector<platform::FloorBody> bodies;
  // Also keeps the remainder and division below from dividing by zero.
  if (scene.starts.empty()) return bodies;
  for (int i = 0; i < count; ++i) {
    const size_t n = scene.starts.size();
    platform::FloorBody b = scene.starts[static_cast<size_t>(i) % n];
    // The division is done in whole numbers before the cast. With 4 starts, body 5 takes start 1
    // in row 1, so it stands 6 units back along that start's own z axis.
    const float row = static_cast<float>(static_cast<size_t>(i) / n);
    b.position = b.position - b.rotation * platform::Vec3{0, 0, 6 * row};
    bodies.push_back(b);
  }
  return bodies;
}

struct LevelFigures {
  std::vector<ChildRace> races;
  // Picks one figure out of every race by member pointer, in run order.
  std::vector<double> of(double ChildRace::*field) const {
    std::vector<double> v;
    for (const ChildRace& r : races) v.push_back(r.*field);
    return v;
  }
  double medianOf(double ChildRace::*field) const { return median(of(field)); }
  // Simulated seconds per CPU second of the racing part, worked out per race before any median is
  // taken. 60 s raced in 0.5 s of CPU gives 120; a race without CPU time counts as 0.
  std::vector<double> rates() const {
    std::vector<double> v;
    for (const ChildRace& r : races)
      v.push_back(r.racingCpuSeconds > 0 ? r.racingSeconds / r.racingCpuSeconds : 0);
    return v;
  }
};

}  // namespace

// The key names must match those raceInChild reads. The line is written after the race has
// succeeded; on an exception stdout stays empty and the exit code is 2.
int benchRaceCommand(int level, uint64_t seed, const std::filesystem::path& contentRoot,
                     std::ostream& out, std::ostream& err) {
  try {
    RaceOptions race;
    race.level = level;
    race.seed = seed;
    race.player = PlayerMode::Autopilot;
    race.contentRoot = contentRoot;
    const RaceResult r = runRace(race);
    nlohmann::ordered_json j;
    j["level"] = level;
    j["seed"] = seed;
    j["first_frame_monotonic"] = r.firstFrameMonotonic;
    j["load_cpu_ms"] = r.loadProcessCpuSeconds * 1000;
    j["racing_simulated_seconds"] = r.racingSimulatedSeconds;
    j["racing_cpu_seconds"] = r.racingCpuSeconds;
    j["racing_steps"] = r.racingSteps;
    j["racing_rays"] = r.racingRays;
    j["bodies"] = r.bodies;
    // Read after runRace has returned, so the peak covers both loading and racing.
    j["peak_rss_mb"] = peakRssMb();
    j["navmesh_build_ms"] = r.navmeshBuildMs;
    out << j.dump() << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "kestrova-sim bench-race: " << e.what() << "\n";
    return 2;
  }
}

int benchCommand(const BenchOptions& options, std::ostream& out, std::ostream& err) {
  if (options.runs < 1) {
    err << "kestrova-sim bench: --runs is at least 1\n";
    return 2;
  }
  if (options.levels.empty()) {
    err << "kestrova-sim bench: --levels names at least one level\n";
    return 2;
  }
  for (int level : options.levels)
    if (level < 1 || level > 10) {
      err << "kestrova-sim bench: --levels are levels from 1 to 10\n";
      return 2;
    }
  const int first = options.levels.front();
  std::map<int, LevelFigures> levels;
  std::vector<double> floorRates, floorRays;
  std::vector<int> floorOnRoute;
  try {
    // Run by run over the levels, so that a busy spell of the machine falls on every level.
    for (int i = 0; i < options.runs; ++i)
      for (int level : options.levels)
        levels[level].races.push_back(
            raceInChild(level, static_cast<uint64_t>(i + 1), options.contentRoot));
    // The floor: the first level's race in bare physics, its own bodies and rays per step,
    // over its racing time.
    const LevelFigures& race = levels[first];
    const FloorScene scene = floorScene(options.contentRoot, first);
    // An even number of runs can give a half, such as 12.5 bodies, which rounds to 13.
    const int bodies = static_cast<int>(std::lround(race.medianOf(&ChildRace::bodies)));
    const double steps = race.medianOf(&ChildRace::steps);
    const double raysPerStep = steps > 0 ? race.medianOf(&ChildRace::rays) / steps : 0;
    platform::FloorDriving driving;
    driving.route = scene.route;
    for (int i = 0; i < options.runs; ++i) {
      // The mesh pointers refer into `scene`, which outlives the call. The bodies are built afresh
      // for each run, so all runs start from the same poses.
      const platform::FloorResult f = platform::measurePhysicsFloor(
          [&] {
            std::vector<const platform::Mesh*> m;
            for (const auto& mesh : scene.meshes) m.push_back(&mesh);
            return m;
          }(),
          floorBodies(scene, bodies), raysPerStep, race.medianOf(&ChildRace::racingSeconds),
          driving);
      floorRates.push_back(f.simSecondsPerCpuSecond);
      floorRays.push_back(f.steps > 0 ? static_cast<double>(f.rays) / f.steps : 0);
      floorOnRoute.push_back(f.onRoute);
    }
  } catch (const std::exception& e) {
    err << "kestrova-sim bench: " << e.what() << "\n";
    return 2;
  }
  const LevelFigures& race = levels[first];
  const double rate = median(race.rates());
  const double floor = median(floorRates);
  // Above 1 the race is slower than bare physics: a floor of 400 against a race of 100 gives 4.
  const double ratio = rate > 0 ? floor / rate : 0;
  // The worst run counts here, not the median, so one run that lost bodies shows up.
  const int onRoute =
      floorOnRoute.empty() ? 0 : *std::min_element(floorOnRoute.begin(), floorOnRoute.end());

  if (options.json) {
    nlohmann::ordered_json j;
    j["level"] = first;
    j["runs"] = options.runs;
    j["sim_seconds_per_cpu_second"] = round2(rate);
    nlohmann::ordered_json each = nlohmann::ordered_json::array();
    for (double r : race.rates()) each.push_back(round2(r));
    j["runs_sim_seconds_per_cpu_second"] = each;
    j["racing_seconds"] = round2(race.medianOf(&ChildRace::racingSeconds));
    j["bodies"] = round2(race.medianOf(&ChildRace::bodies));
    const double steps = race.medianOf(&ChildRace::steps);
    j["rays_per_step"] = round2(steps > 0 ? race.medianOf(&ChildRace::rays) / steps : 0);
    j["floor_sim_seconds_per_cpu_second"] = round2(floor);
    nlohmann::ordered_json floors = nlohmann::ordered_json::array();
    for (double f : floorRates) floors.push_back(round2(f));
    j["runs_floor_sim_seconds_per_cpu_second"] = floors;
    j["floor_rays_per_step"] = round2(median(floorRays));
    j["floor_bodies_on_route"] = onRoute;
    j["floor_ratio"] = round2(ratio);
    // The largest race process of them all, and each level's surface build.
    double peak = 0;
    nlohmann::ordered_json navJson = nlohmann::ordered_json::array();
    for (int level : options.levels) {
      // Compares the levels' medians, so a level with runs of 300, 310 and 500 MB counts as 310.
      peak = std::max(peak, levels[level].medianOf(&ChildRace::peakRssMb));
      navJson.push_back(round2(levels[level].medianOf(&ChildRace::navmeshMs)));
    }
    j["peak_rss_mb"] = round2(peak);
    j["navmesh_build_ms"] = navJson;
    nlohmann::ordered_json perLevel = nlohmann::ordered_json::array();
    for (int level : options.levels) {
      const LevelFigures& l = levels[level];
      nlohmann::ordered_json e;
      e["level"] = level;
      e["load_ms"] = round2(l.medianOf(&ChildRace::loadMs));
      e["load_cpu_ms"] = round2(l.medianOf(&ChildRace::loadCpuMs));
      e["peak_rss_mb"] = round2(l.medianOf(&ChildRace::peakRssMb));
      e["navmesh_build_ms"] = round2(l.medianOf(&ChildRace::navmeshMs));
      e["sim_seconds_per_cpu_second"] = round2(median(l.rates()));
      nlohmann::ordered_json loads = nlohmann::ordered_json::array();
      for (double v : l.of(&ChildRace::loadMs)) loads.push_back(round2(v));
      e["runs_load_ms"] = loads;
      perLevel.push_back(std::move(e));
    }
    j["levels"] = std::move(perLevel);
    out << j.dump() << "\n";
    return 0;
  }
  out << "races of levels";
  for (int level : options.levels) out << " " << level;
  out << ", " << options.runs << " runs each, every race in its own process (medians)\n";
  out << "  level " << first << ", racing part ("
      << round2(race.medianOf(&ChildRace::racingSeconds))
      << " s from the hand-over): " << round2(rate) << " simulated seconds per CPU second\n";
  out << "  bare physics floor, " << round2(race.medianOf(&ChildRace::bodies)) << " bodies, "
      << round2(median(floorRays)) << " rays a step: " << round2(floor) << " (the race costs "
      << round2(ratio) << " times the floor; " << onRoute << " bodies still on the route)\n";
  out << "  level   load ms  load CPU ms  peak MB  navmesh ms  sim s/CPU s\n";
  for (int level : options.levels) {
    const LevelFigures& l = levels[level];
    char row[160];
    // The column widths match the header printed above; change both together.
    std::snprintf(row, sizeof row, "  %5d  %8.1f  %11.1f  %7.1f  %10.1f  %11.1f\n", level,
                  l.medianOf(&ChildRace::loadMs), l.medianOf(&ChildRace::loadCpuMs),
                  l.medianOf(&ChildRace::peakRssMb), l.medianOf(&ChildRace::navmeshMs),
                  median(l.rates()));
    out << row;
  }
  return 0;
}

}  // namespace sim
