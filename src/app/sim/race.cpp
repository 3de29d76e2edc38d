#include "app/sim/race.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <stdexcept>

#include "app/sim/autopilot.h"
#include "app/sim/race_scene.h"
#include "app/sim/race_tracker.h"
#include "app/sim/scratch_dir.h"
#include "bike/BikeControl.h"
#include "content/content_error.h"
#include "platform/core/cpu_clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/analytics.h"
#include "platform/store/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "race/FuelManager.h"
#include "race/GameManager.h"
#include "race/Instruction.h"
#include "shared/SceneNames.h"
#include "shared/SettingsKeys.h"
#include "shared/WaypointContainer.h"
#include "standings/BikeAIController.h"
#include "standings/PositionManager.h"

namespace sim {

namespace {

struct Racer {
  platform::Handle<platform::GameObject> object;
  platform::Handle<PositionManager> standings;
  RacerTracker tracker;
  RacerResult result;
  bool onRoad = true;
  bool wasDown = false;
  bool out = false;          // eliminated
  double offRoadSince = -1;  // start of the running stint off the road
  bool offMarked = false, stallMarked = false;
};

bool shown(const platform::Handle<platform::GameObject>& o) {
  return o && o->activeInHierarchy();
}

// Taps a panel's button the way a player does; false when it is not there to tap.
bool tap(platform::GameObject* panel, const char* child) {
  platform::GameObject* b = panel ? panel->world().findPath(panel->path() + "/" + child) : nullptr;
  auto* button = b && b->activeInHierarchy() ? b->getComponent<platform::Button>() : nullptr;
  if (!button) return false;
  button->click();
  return true;
}

std::vector<StoreChange> changes(const std::vector<platform::SettingsStore::Entry>& before,
                                 const std::vector<platform::SettingsStore::Entry>& after) {
  std::vector<StoreChange> out;
  for (const auto& e : after) {
    auto same = [&](const platform::SettingsStore::Entry& b) {
      return b.key == e.key && b.isInt == e.isInt && b.intValue == e.intValue &&
             b.stringValue == e.stringValue;
    };
    if (std::any_of(before.begin(), before.end(), same)) continue;
    out.push_back({e.key, e.isInt, e.intValue, e.stringValue});
  }
  return out;
}

// How long the player looks at a panel before pressing one of its buttons.
constexpr int kReadingFrames = 60;
// A race frozen this long (real frames at time scale 0) with no end panel is called off.
constexpr int kFrozenFrames = 60 * 60;

// On the road when the ground under the bike is road. With nothing under it, a bike in the air
// over a jump counts as on the road; one below the lowest point of the lap has fallen out of the
// world, and is off it.
bool onRoad(platform::PhysicsWorld& physics, platform::GameObject& bike, float lowestRoad) {
  auto* body = bike.getComponent<platform::Rigidbody>();
  const platform::Vec3 p = bike.transform().position() + platform::Vec3{0, 0.5f, 0};
  platform::RaycastHit hit;
  if (!physics.raycastIgnoring(body, p, {0, -1, 0}, hit, 30.0f, platform::kAllLayers,
                               platform::TriggerPolicy::Ignore))
    return p.y > lowestRoad;
  return hit.object && hit.object->compareTag(tags::street);
}

// Marks: a stall once it has lasted this long, a stint off the road once it has.
constexpr double kStallMark = 3;
constexpr double kOffRoadMark = 1;

// Idle races differ by the seed: the riders take their grid slots in a seeded order.
void shuffleGrid(GameManager& gm, uint64_t seed) {
  std::vector<platform::GameObject*> riders;
  for (auto& h : gm.Aibikes)
    if (platform::GameObject* o = h.get(); o && o->activeInHierarchy()) riders.push_back(o);
  std::vector<std::pair<platform::Vec3, platform::Quat>> slots;
  for (platform::GameObject* o : riders)
    slots.emplace_back(o->transform().position(), o->transform().rotation());
  std::mt19937_64 rng(seed);
  for (size_t i = slots.size(); i > 1; --i) {
    const size_t k = static_cast<size_t>(rng() % i);
    std::swap(slots[i - 1], slots[k]);
  }
  for (size_t i = 0; i < riders.size(); ++i) {
    riders[i]->transform().setPositionAndRotation(slots[i].first, slots[i].second);
    if (auto* body = riders[i]->getComponent<platform::Rigidbody>()) {
      body->setVelocity({});
      body->setAngularVelocity({});
    }
  }
}

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double monotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Ground checks and trace rows: every sixth frame, ten times a second.
constexpr int kSampleFrames = 6;

double round3(double v) {
  return std::round(v * 1000.0) / 1000.0;
}

// A tank run dry freezes the race behind the refuel panel; the player reads it for a moment and
// gives up (the refuel video is played through in scenarios).
void emptyTank(GameManager& gm, int& frames) {
  platform::GameObject* refuel = gm.Refuelpanel.get();
  if (!refuel || !refuel->activeInHierarchy()) {
    frames = 0;
    return;
  }
  if (++frames < kReadingFrames) return;
  frames = 0;
  tap(refuel, "Close");
}

}  // namespace

RaceResult runRace(const RaceOptions& options) {
  if (options.level < 1 || options.level > 10)
    throw std::runtime_error("--level is a level from 1 to 10");
  if (!(options.pace >= 0 && options.pace <= 1))
    throw std::runtime_error("--pace is a number from 0 to 1");
  if (!(options.startDelay >= 0 && options.startDelay <= options.timeLimit))
    throw std::runtime_error("--start-delay is 0 up to the time limit");
  ScratchDir data(options.dataDir);
  platform::Engine engine(platform::EngineOptions{options.seed, data.path()});
  if (options.hard) engine.store().setInt(keys::Difficulty, 1);
  const auto storeBefore = engine.store().entries();
  const int gameplay = prepareRace(engine, options.contentRoot, options.level);
  // The start scene brings the ad service, which stays for the race.
  engine.scenes().loadScene(0);
  engine.frame();
  engine.scenes().loadScene(gameplay);
  engine.frame();
  const double loadedAt = engine.time().time();
  // Throughput counts the race, not building the scene.
  const double cpuStart = platform::threadCpuSeconds();

  GameManager* gm = GameManager::instance.get();
  if (!gm) throw std::runtime_error("the gameplay scene has no race controller");
  platform::GameObject* playerBike = gm->PlayerBike.get();
  if (!playerBike) throw std::runtime_error("the race has no player bike");
  shuffleGrid(*gm, options.seed);

  // The race's first frame: the load is over.
  engine.frame();
  RaceResult result;
  result.loadProcessCpuSeconds = processCpuSeconds();
  result.firstFrameMonotonic = monotonicSeconds();
  if (const platform::NavMesh& nav = platform::NavMesh::of(engine); nav.ready())
    result.navmeshBuildMs = nav.lastBuildMs();

  // The player reads the instruction panel for a second, then presses OK.
  engine.runFrames(59);
  Instruction* panel = engine.world().findObjectOfType<Instruction>();
  if (!panel) throw std::runtime_error("the race has no instruction panel to start it from");
  panel->Ok();

  auto* playerStandings = playerBike->getComponent<PositionManager>();
  // The hand-over switches the racers' standings on.
  while (playerStandings && !playerStandings->enabled() && engine.time().time() - loadedAt < 120)
    engine.frame();
  const double handOver = engine.time().time();
  platform::PhysicsWorld& physics = platform::PhysicsWorld::of(engine);
  const double cpuAtHandOver = platform::threadCpuSeconds();
  const uint64_t stepsAtHandOver = physics.stepCount(), raysAtHandOver = physics.rayCount();
  uint64_t ownRays = 0;
  for (platform::Rigidbody* body : engine.world().findObjectsOfType<platform::Rigidbody>())
    result.bodies += body->isKinematic() ? 0 : 1;

  WaypointContainer* waypoints = engine.world().findObjectOfType<WaypointContainer>();
  if (!waypoints || waypoints->count() < 2) throw std::runtime_error("the level has no waypoints");
  LapLine line(waypoints->waypoints);
  float lowestRoad = INFINITY;
  for (const platform::Vec3& w : waypoints->waypoints) lowestRoad = std::min(lowestRoad, w.y);
  lowestRoad -= 10;

  std::vector<Racer> racers;
  auto addRacer = [&](platform::GameObject& o, bool isPlayer) {
    Racer r;
    r.object = o;
    r.standings = o.getComponent<PositionManager>();
    r.result.player = isPlayer;
    r.result.name = r.standings && !r.standings->Playername.empty() ? r.standings->Playername
                    : isPlayer                                      ? "Player"
                                                                    : o.name();
    r.tracker.begin(line, o.transform().position(), handOver);
    racers.push_back(std::move(r));
  };
  addRacer(*playerBike, true);
  for (auto& h : gm->Aibikes)
    if (platform::GameObject* o = h.get(); o && o->activeInHierarchy()) addRacer(*o, false);

  // The autopilot takes the bike once the player's wait on the grid is over.
  bool piloted = options.player != PlayerMode::Autopilot;
  auto takeOver = [&](double now) {
    if (piloted || now - handOver < options.startDelay) return;
    playerBike->addComponent<Autopilot>().pace = options.pace;
    piloted = true;
  };
  takeOver(handOver);

  std::ofstream trace;
  if (!options.trace.empty()) {
    trace.open(options.trace);
    if (!trace) throw std::runtime_error("cannot write " + options.trace.string());
    trace << "time,racer,x,y,z,heading,pitch,roll,speed,crash,progress,on_road,steer,accel,ai_"
             "steer,ai_"
             "obstacle,ai_cap,ai_brake_zone\n";
  }
  int frameNo = 0, frozenFrames = 0, panelFrames = 0;

  result.level = options.level;
  result.seed = options.seed;
  for (;; ++frameNo) {
    engine.frame();
    const double now = engine.time().time();
    const float dt = engine.time().deltaTime();
    takeOver(now);
    bool everyone = true;
    for (Racer& r : racers) {
      platform::GameObject* o = r.object.get();
      PositionManager* pm = r.standings.get();
      if (r.result.finished || r.out) continue;
      if (!o || !o->activeInHierarchy()) {
        r.out = true;
        result.eliminated.push_back(r.result.name);
        r.tracker.end(now);
        continue;
      }
      const platform::Vec3 at = o->transform().position();
      auto mark = [&](TroubleMark::Kind kind) {
        if (options.marks && !r.result.player) result.marks.push_back({kind, at.x, at.z});
      };
      if (const auto* bike = o->getComponent<BikeControl>()) {
        if (bike->crash && !r.wasDown) {
          ++r.result.crashes;
          mark(TroubleMark::Crash);
        }
        r.wasDown = bike->crash;
      }
      if (pm && pm->lap_No > GameManager::TotalLaps) {
        r.result.finished = true;
        r.result.finishTime = now - handOver;
        r.tracker.end(now);
        // Home, the player lets go of the controls and the bike rolls to a stop behind the line.
        if (r.result.player)
          if (auto* pilot = o->getComponent<Autopilot>()) pilot->pace = 0;
        continue;
      }
      everyone = false;
      // The ground under a racer is looked at ten times a second; it is a ray of its own.
      const bool sample = frameNo % kSampleFrames == 0;
      if (sample) {
        const uint64_t before = physics.rayCount();
        r.onRoad = onRoad(physics, *o, lowestRoad);
        ownRays += physics.rayCount() - before;
      }
      r.tracker.update(line, o->transform().position(), r.onRoad, now, dt);
      if (r.onRoad) {
        r.offRoadSince = -1;
        r.offMarked = false;
      } else if (r.offRoadSince < 0) {
        r.offRoadSince = now;
      } else if (!r.offMarked && now - r.offRoadSince >= kOffRoadMark) {
        r.offMarked = true;
        mark(TroubleMark::OffRoad);
      }
      if (r.tracker.currentStall(now) < kStallMark) {
        r.stallMarked = false;
      } else if (!r.stallMarked) {
        r.stallMarked = true;
        mark(TroubleMark::Stall);
      }
      if (trace.is_open() && sample) {
        const auto* bike = o->getComponent<BikeControl>();
        const platform::Vec3 p = o->transform().position(), e = o->transform().eulerAngles();
        trace << fmt::format(
            "{:.2f},{},{:.2f},{:.2f},{:.2f},{:.0f},{:.0f},{:.0f},{:.1f},{},{:.1f},{}",
            now - handOver, r.result.name, p.x, p.y, p.z, e.y, e.x, e.z, bike ? bike->speed : 0.0f,
            bike && bike->crash ? 1 : 0, r.tracker.progress(), r.onRoad ? 1 : 0);
        const auto* ai = o->getComponent<BikeAIController>();
        trace << fmt::format(",{:.2f},{:.2f},{:.2f},{:.2f},{:.1f},{}\n", bike ? bike->steer : 0.0f,
                             bike ? bike->accel : 0.0f, ai ? ai->steerInput : 0.0f,
                             ai ? ai->newInputSteer : 0.0f, ai ? ai->maximumSpeed : 0.0f,
                             ai && ai->inBrakeZone ? 1 : 0);
      }
    }
    const bool stopped = engine.time().timeScale() == 0;
    frozenFrames = stopped ? frozenFrames + 1 : 0;
    const bool won = shown(gm->levelcomplete_panel), lost = shown(gm->levelfailed_panel);
    const bool ended = won || lost;
    // Knocked out: the round that took the player out froze every racer's standings.
    if (lost && !racers.front().out && playerStandings && !playerStandings->calculatePosition) {
      racers.front().out = true;
      result.eliminated.push_back(racers.front().result.name);
    }
    if (!ended) emptyTank(*gm, panelFrames);
    // The game has stopped behind its end panel: that is the race's outcome. The riders still
    // out on the track ride on to their finish, the panel left up.
    if (stopped && ended && result.outcome == "none") {
      result.outcome = won ? "victory" : "failure";
      result.raceTime = now - handOver;
      result.storeChanges = changes(storeBefore, engine.store().entries());
      result.analytics = platform::Analytics::of(engine).events();
      engine.time().setTimeScale(1);
      frozenFrames = 0;
      continue;
    }
    const bool over = result.outcome != "none";
    if ((!ended && everyone) || (over && everyone) || frozenFrames > kFrozenFrames ||
        now - handOver >= options.timeLimit) {
      if (!over) {
        if (won)
          result.outcome = "victory";
        else if (lost)
          result.outcome = "failure";
        result.raceTime = now - handOver;
      }
      break;
    }
  }
  const double end = engine.time().time();
  // Places by the line and the lap: finishers in the order they crossed, then the rest by how
  // far round they got. (The game's own standings compare racers on the same lap only, so once
  // the winner is on the next lap two racers may show the same place.)
  std::vector<size_t> order(racers.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const RacerResult &x = racers[a].result, &y = racers[b].result;
    if (x.finished != y.finished) return x.finished;
    if (x.finished) return x.finishTime < y.finishTime;
    return racers[a].tracker.progress() > racers[b].tracker.progress();
  });
  for (size_t place = 0; place < order.size(); ++place)
    racers[order[place]].result.position = static_cast<int>(place + 1);
  for (Racer& r : racers) {
    r.tracker.end(end);
    r.result.longestStall = r.tracker.longestStall();
    r.result.offRoadTime = r.tracker.offRoadTime();
    if (r.result.player) result.playerPosition = r.result.position;
    result.racers.push_back(r.result);
  }
  result.checkpoints = gm->checkpointspicked_int;
  result.extraCash = GameManager::Extracash;
  if (FuelManager* fuel = FuelManager::instance.get())
    if (platform::Slider* gauge = fuel->Fuelslider.get()) result.fuelLeft = gauge->value();
  if (result.raceTime == 0 || result.outcome == "none") {
    result.storeChanges = changes(storeBefore, engine.store().entries());
    result.analytics = platform::Analytics::of(engine).events();
  }
  if (options.marks) result.lapLine = waypoints->waypoints;
  result.simulatedSeconds = end - loadedAt;
  result.cpuSeconds = platform::threadCpuSeconds() - cpuStart;
  result.racingSimulatedSeconds = end - handOver;
  result.racingCpuSeconds = platform::threadCpuSeconds() - cpuAtHandOver;
  result.racingSteps = physics.stepCount() - stepsAtHandOver;
  result.racingRays = physics.rayCount() - raysAtHandOver - ownRays;
  return result;
}

std::string raceJson(const RaceResult& r) {
  nlohmann::ordered_json racers = nlohmann::ordered_json::array();
  for (const RacerResult& x : r.racers) {
    nlohmann::ordered_json j;
    j["name"] = x.name;
    j["kind"] = x.player ? "player" : "ai";
    j["finished"] = x.finished;
    j["finish_time"] = x.finished ? nlohmann::ordered_json(round3(x.finishTime)) : nullptr;
    j["position"] = x.position;
    j["longest_stall"] = round3(x.longestStall);
    j["off_road_time"] = round3(x.offRoadTime);
    j["crashes"] = x.crashes;
    racers.push_back(std::move(j));
  }
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["seed"] = r.seed;
  j["outcome"] = r.outcome;
  j["player_position"] = r.playerPosition;
  j["race_time"] = round3(r.raceTime);
  j["racers"] = std::move(racers);
  j["checkpoints"] = r.checkpoints;
  j["extra_cash"] = r.extraCash;
  j["eliminated"] = r.eliminated;
  j["fuel_left"] =
      r.fuelLeft < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(round3(r.fuelLeft));
  nlohmann::ordered_json store = nlohmann::ordered_json::object();
  for (const StoreChange& c : r.storeChanges)
    store[c.key] =
        c.isInt ? nlohmann::ordered_json(c.intValue) : nlohmann::ordered_json(c.stringValue);
  j["store_changes"] = std::move(store);
  j["analytics"] = r.analytics;
  if (!r.lapLine.empty()) {
    nlohmann::ordered_json line = nlohmann::ordered_json::array(), marks = line;
    for (const platform::Vec3& p : r.lapLine) line.push_back({round3(p.x), round3(p.z)});
    static const char* kKinds[] = {"crash", "stall", "off_road"};
    for (const TroubleMark& m : r.marks)
      marks.push_back({kKinds[m.kind], round3(m.x), round3(m.z)});
    j["lap_line"] = std::move(line);
    j["marks"] = std::move(marks);
  }
  return j.dump();
}

std::string raceTable(const RaceResult& r) {
  std::string s = fmt::format("level {}, seed {}: {}, player {} of {}, {:.1f} s\n", r.level, r.seed,
                              r.outcome, r.playerPosition, r.racers.size(), r.raceTime);
  s += fmt::format("  {:<8} {:<6} {:>5} {:>9} {:>7} {:>9}\n", "racer", "kind", "place", "finish",
                   "stall", "off road");
  for (const RacerResult& x : r.racers)
    s += fmt::format("  {:<8} {:<6} {:>5} {:>9} {:>7.1f} {:>9.1f}\n", x.name,
                     x.player ? "player" : "ai", x.position,
                     x.finished ? fmt::format("{:.2f}", x.finishTime) : "-", x.longestStall,
                     x.offRoadTime);
  return s;
}

int raceCommand(const RaceOptions& options, std::ostream& out, std::ostream& err) {
  try {
    const RaceResult r = runRace(options);
    out << (options.json ? raceJson(r) + "\n" : raceTable(r));
    return 0;
  } catch (const content::ContentError& e) {
    err << e.what() << "\n";
  } catch (const std::exception& e) {
    err << "kestrova-sim race: " << e.what() << "\n";
  }
  return 2;
}

}  // namespace sim
