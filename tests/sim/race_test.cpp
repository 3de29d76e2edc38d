/*
 * Tests the race simulation from the inside out. Hand-fed positions check the lap progress, stall
 * and off-road bookkeeping; runRace() then plays whole races in process, won and lost, and its
 * result is checked against each level's rules. The remaining tests start the built command-line
 * program through a shell and judge it by exit status, JSON output and written files. Seeds are
 * fixed wherever a race's outcome is checked, so a failure can be repeated.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "app/sim/race.h"
#include "app/sim/race_tracker.h"

namespace {

using platform::Vec3;

// A 400 m square lap, corners at the origin and (100, 0, 100).
sim::LapLine square() {
  // The first side runs from the origin towards +z, and the last one closes the loop from (100, 0,
  // 0) back to the origin.
  return sim::LapLine({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}});
}

TEST(RaceTracker, ProgressRunsAlongTheLapAndAcrossTheLine) {
  sim::LapLine line = square();
  EXPECT_FLOAT_EQ(line.length(), 400);
  sim::RacerTracker t;
  // The point is 0.5 m from the closing side but 5 m from the first one, so it belongs to the end
  // of the lap, 5 m short of the line: progress -5, not 0.5.
  t.begin(line, {5, 0, 0.5f}, 0);  // on the grid, behind the line
  EXPECT_NEAR(t.progress(), -5, 0.01f);
  struct Step {
    Vec3 at;
    float progress;
  } steps[] = {
      {{2, 0, 30}, 30},    {{0, 0, 100}, 100}, {{50, 3, 101}, 150},  // height does not count
      {{100, 0, 10}, 290}, {{20, 0, 0}, 380},  {{0, 0, 5}, 405},     // over the line: lap 2
      {{0, 0, 1}, 401},                                              // and back a little
  };
  double time = 0;
  // Expected values are sums of sides: (100, 0, 10) is two full sides and 90 m of the third, 290.
  // The longest move is 140 m, under half the lap, so the shorter way round is the way the racer
  // went.
  for (const Step& s : steps) {
    // Through the corners in small moves, as a racer would.
    t.update(line, s.at, true, time += 1, 1);
    EXPECT_NEAR(t.progress(), s.progress, 0.5f) << s.at.x << "," << s.at.z;
  }
}

TEST(RaceTracker, StallsAreTheLongestStandstillAndOffRoadAddsUp) {
  sim::LapLine line = square();
  sim::RacerTracker t;
  t.begin(line, {0, 0, 0}, 0);
  struct Step {
    double time;
    float z;
    bool road;
  } steps[] = {
      {1, 10, true},     {2, 10.2f, true},                  // a crawl under the step is no progress
      {3, 10.3f, false}, {4, 10.3f, false}, {5, 20, true},  // 4 s without progress, 2 s off road
      {6, 30, true},     {7, 31, true},
  };
  // The last real move before the crawl is at 1 s and the next at 5 s, which makes the 4 s stall;
  // creeping from 10 to 10.3 m in between does not restart the clock.
  for (const Step& s : steps) t.update(line, {0, 0, s.z}, s.road, s.time, 1);
  EXPECT_NEAR(t.longestStall(), 4, 1e-6);
  EXPECT_NEAR(t.offRoadTime(), 2, 1e-6);
  // Standing still to the end of the race counts too.
  t.end(20);
  // The move from 30 to 31 m at 7 s still counted as progress, so the final standstill is 20 - 7 =
  // 13 s and replaces the earlier 4 s.
  EXPECT_NEAR(t.longestStall(), 13, 1e-6);
}

// The computer riders each level races (the player comes on top).
constexpr int kRiders[] = {4, 4, 6, 5, 4, 4, 1, 4, 6, 6};

class WholeRace : public ::testing::TestWithParam<int> {};

TEST_P(WholeRace, RunsFromTheInstructionPanelToTheEndPanel) {
  sim::RaceOptions o;
  o.level = GetParam();
  o.seed = 7;
  o.contentRoot = KESTROVA_SOURCE_DIR "/content";
  const sim::RaceResult r = sim::runRace(o);
  // One more than the level's riders, for the player: level 4 has 5 riders and so 6 racers. It is
  // fatal because front() below needs a list that is not empty.
  ASSERT_EQ(r.racers.size(), static_cast<size_t>(kRiders[o.level - 1] + 1));
  const sim::RacerResult& player = r.racers.front();
  EXPECT_TRUE(player.player);
  EXPECT_TRUE(player.finished);
  // The autopilot wins every level; the race stops behind the victory panel 5 s later.
  ASSERT_EQ(r.outcome, "victory");
  EXPECT_NEAR(r.raceTime, player.finishTime + 5, 0.05);
  EXPECT_EQ(r.analytics, std::vector<std::string>{"completed_level_" + std::to_string(o.level)});
  std::map<std::string, int> stored;
  // Later changes overwrite earlier ones, so the map holds the value each key ended the race with.
  for (const sim::StoreChange& c : r.storeChanges) stored[c.key] = c.intValue;
  EXPECT_EQ(stored["levelcompleted"], 1);
  // count() has to be asked before the key is indexed, since operator[] on a map adds a missing
  // key with the value 0. Level 10 is the last one and stores no "levels" entry.
  EXPECT_EQ(stored.count("levels"), o.level == 10 ? 0u : 1u);
  if (o.level != 10) {
    EXPECT_EQ(stored["levels"], o.level);
  }
  EXPECT_EQ(stored.count("failed"), 0u);
  // Level 6 holds the bike pickup, on the racing line.
  const bool grants = o.level == 3 || o.level == 9;
  // A key that was never stored reads as 0 here, so for the other levels both an absent entry and
  // a stored 0 pass.
  EXPECT_EQ(stored["UnlockNextBike"], grants ? 1 : 0);
  EXPECT_EQ(stored["Bikes"], o.level == 6 ? 1 : 0);
  EXPECT_EQ(stored["lvlsixbikes"], o.level == 6 ? 1 : 0);
  // Every checkpoint of the checkpoint levels lies across the road.
  EXPECT_EQ(r.checkpoints, o.level == 2 || o.level == 8 ? 5 : 0);
  if (o.level == 5 || o.level == 10) {
    EXPECT_GT(r.extraCash, 0);
  }
  if (o.level == 9) {
    EXPECT_GT(r.fuelLeft, 0);
  }
  // The race reports the player's place twice, on its own and in the racer's entry; the two have
  // to agree.
  EXPECT_EQ(r.playerPosition, player.position);
  std::set<int> places;
  for (const sim::RacerResult& x : r.racers) {
    places.insert(x.position);
    EXPECT_FALSE(x.name.empty());
    if (x.finished) {
      EXPECT_GT(x.finishTime, 30);
    }
  }
  // Every place from first to last, once.
  EXPECT_EQ(places.size(), r.racers.size());
  EXPECT_EQ(*places.begin(), 1);
  EXPECT_EQ(*places.rbegin(), static_cast<int>(r.racers.size()));
  EXPECT_GT(r.simulatedSeconds, r.raceTime);  // the intro comes first
}

// The upper end is left out, so this runs levels 1 to 10.
INSTANTIATE_TEST_SUITE_P(Levels, WholeRace, ::testing::Range(1, 11));

// A player who waits 100 s on the grid finishes behind the field and loses; in the knockout
// level the first round already takes an idle player out.
class LostRace : public ::testing::TestWithParam<int> {};

TEST_P(LostRace, EndsBehindTheFailurePanel) {
  sim::RaceOptions o;
  o.level = GetParam();
  o.seed = 3;
  o.contentRoot = KESTROVA_SOURCE_DIR "/content";
  if (o.level == 4)
    o.player = sim::PlayerMode::Idle;
  else
    o.startDelay = 100;
  const sim::RaceResult r = sim::runRace(o);
  ASSERT_EQ(r.outcome, "failure");
  EXPECT_EQ(r.analytics, std::vector<std::string>{"failed_level_" + std::to_string(o.level)});
  std::map<std::string, int> stored;
  for (const sim::StoreChange& c : r.storeChanges) stored[c.key] = c.intValue;
  EXPECT_EQ(stored["failed"], 1);
  // The keys a victory stores must be absent altogether; a stored 0 would fail too.
  EXPECT_EQ(stored.count("levels"), 0u);
  EXPECT_EQ(stored.count("levelcompleted"), 0u);
  const sim::RacerResult& player = r.racers.front();
  if (o.level == 4) {
    EXPECT_EQ(r.eliminated, std::vector<std::string>{player.name});
    EXPECT_FALSE(player.finished);
  } else {
    EXPECT_TRUE(player.finished);
    // Level 7 has a single rider, so second place already loses there; on the other levels the
    // loser comes in behind third place.
    EXPECT_GT(player.position, o.level == 7 ? 1 : 3);
    // The failure panel ends the race 4 s after the player's finish, against 5 s for a victory.
    EXPECT_NEAR(r.raceTime, player.finishTime + 4, 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LostRace, ::testing::Range(1, 11));

TEST(KnockoutRace, EliminatesTheLastRidersInTurnWhileThePlayerLeads) {
  sim::RaceOptions o;
  o.level = 4;
  o.seed = 1;
  o.contentRoot = KESTROVA_SOURCE_DIR "/content";
  const sim::RaceResult r = sim::runRace(o);
  ASSERT_EQ(r.outcome, "victory");
  ASSERT_GE(r.eliminated.size(), 2u);
  for (const std::string& name : r.eliminated) {
    auto it = std::find_if(r.racers.begin(), r.racers.end(),
                           [&](const sim::RacerResult& x) { return x.name == name; });
    // Fatal, because the iterator is dereferenced below.
    ASSERT_NE(it, r.racers.end()) << name;
    EXPECT_FALSE(it->player);
    EXPECT_FALSE(it->finished);
  }
}

// Runs the program with the given arguments and returns its exit status and everything it printed.
// Standard error is merged into the output, so tests that parse JSON from it also require that
// nothing else is printed.
std::pair<int, std::string> sim(const std::string& args) {
  std::string cmd = std::string(KESTROVA_SIM_BIN) + " " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int st = ::pclose(p);
  // pclose() returns a wait status, not an exit code. A program ended by a signal has no exit code
  // and gives -1, which no normal exit can.
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

TEST(RaceCommand, TheSameSeedGivesTheSameBytesAndAnIdlePlayerIsLeftBehind) {
  const std::string args = "race --level 7 --player idle --seed 3 --time-limit 90 --json";
  const auto [status, first] = sim(args);
  ASSERT_EQ(status, 0) << first;
  // A second run is compared as raw text, so number formatting and field order have to repeat as
  // well as the race.
  EXPECT_EQ(sim(args).second, first);
  const auto j = nlohmann::json::parse(first);
  EXPECT_EQ(j["level"], 7);
  EXPECT_EQ(j["seed"], 3);
  // The 90 s limit cuts the race off before the idle player wins or loses, while the one rider has
  // already finished.
  EXPECT_EQ(j["outcome"], "none");
  ASSERT_EQ(j["racers"].size(), 2u);
  EXPECT_EQ(j["racers"][0]["kind"], "player");
  EXPECT_FALSE(j["racers"][0]["finished"].get<bool>());
  EXPECT_TRUE(j["racers"][0]["finish_time"].is_null());
  EXPECT_EQ(j["racers"][1]["kind"], "ai");
  EXPECT_TRUE(j["racers"][1]["finished"].get<bool>());
  EXPECT_EQ(j["player_position"], 2);
  EXPECT_NEAR(j["race_time"].get<double>(), 90, 0.05);
}

TEST(RaceCommand, TheNavigationCacheChangesNoByteOfTheRace) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folders.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("kestrova-race-cache-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // Standard error aside: without a cache folder the game says so there.
  auto race = [&](const std::string& env) {
    // env changes the variables for this one command only, leaving the test process as it was.
    const std::string cmd = "env " + env + " " + KESTROVA_SIM_BIN +
                            " race --level 4 --seed 2 --json 2>" + (dir / "err").string();
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // A fatal check needs a function returning void, and this lambda returns the output, so a
    // failure is recorded and the run goes on.
    EXPECT_EQ(::pclose(p), 0) << env;
    return out;
  };
  // Has to come before the first race, as the shell opens the error file in this folder.
  std::filesystem::create_directories(dir);
  const std::string cache = "XDG_CACHE_HOME=" + (dir / "cache").string();
  // With neither variable set the game has no place for a cache; this run is the reference for the
  // two below.
  const std::string none = race("-u XDG_CACHE_HOME -u HOME");
  ASSERT_FALSE(none.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "cache"));
  EXPECT_EQ(race(cache), none) << "cold cache";
  size_t files = 0;
  for ([[maybe_unused]] const auto& f :
       std::filesystem::directory_iterator(dir / "cache" / "kestrova"))
    ++files;
  EXPECT_EQ(files, 1u) << "the raced level's surface";
  // The file left by the run before is now there to be read, and must lead to the same race as
  // building the surface did.
  EXPECT_EQ(race(cache), none) << "warm cache";
  std::filesystem::remove_all(dir);
}

TEST(RaceCommand, TheRidersRaceOnAfterThePlayersFinishToTheirOwn) {
  const auto [status, out] = sim("race --level 1 --seed 1 --json --marks");
  ASSERT_EQ(status, 0) << out;
  const auto j = nlohmann::json::parse(out);
  EXPECT_EQ(j["outcome"], "victory");
  const double end = j["race_time"].get<double>();
  ASSERT_GE(j["racers"].size(), 2u);
  for (const auto& r : j["racers"]) {
    // Every rider has a finish time of its own, although the player's race is already over.
    EXPECT_TRUE(r["finished"].get<bool>()) << r["name"];
    if (r["kind"] == "player") {
      EXPECT_NEAR(r["finish_time"].get<double>(), end - 5, 0.1);
    }
  }
  EXPECT_EQ(j["analytics"], nlohmann::json::array({"completed_level_1"})) << "nothing more after";
  EXPECT_GT(j["lap_line"].size(), 10u);
  EXPECT_TRUE(j["marks"].is_array());
}

TEST(RaceCommand, IdleRacesDifferWithTheSeed) {
  const auto a = sim("race --level 1 --player idle --seed 1 --time-limit 150 --json");
  const auto b = sim("race --level 1 --player idle --seed 2 --time-limit 150 --json");
  ASSERT_EQ(a.first, 0);
  ASSERT_EQ(b.first, 0);
  // Only the racers are compared: the output also carries the seed, so the whole texts would
  // differ even if the races were the same.
  EXPECT_NE(nlohmann::json::parse(a.second)["racers"], nlohmann::json::parse(b.second)["racers"]);
}

TEST(RaceCommand, BadOptionsAreRefusedWithStatusTwo) {
  // In turn: a level below the range, one above it, a pace too high, an unknown player mode, and
  // no level at all.
  for (const char* args : {"race --level 0 --json", "race --level 11", "race --level 1 --pace 2",
                           "race --level 1 --player ghost", "race"}) {
    const auto [status, out] = sim(args);
    EXPECT_EQ(status, 2) << args << ": " << out;
    EXPECT_FALSE(out.empty()) << args;
  }
}

}  // namespace

namespace {

TEST(BenchCommand, PrintsThroughputBesideTheFloorMemoryAndNavmeshBuilds) {
  const auto [status, out] = sim("bench --runs 1 --json");
  ASSERT_EQ(status, 0) << out;
  const auto j = nlohmann::json::parse(out);
  EXPECT_GT(j["sim_seconds_per_cpu_second"].get<double>(), 0);
  EXPECT_GT(j["floor_sim_seconds_per_cpu_second"].get<double>(), 0);
  EXPECT_GT(j["peak_rss_mb"].get<double>(), 1);
  // One build time for each of the ten levels.
  ASSERT_EQ(j["navmesh_build_ms"].size(), 10u);
  for (const auto& ms : j["navmesh_build_ms"]) EXPECT_GT(ms.get<double>(), 0);
}

// The floor carries the race's own load: its body count, its rays a step over its racing time,
// and its bodies still on the racing line at the end; every level reports its load and memory.
TEST(BenchCommand, TheFloorTakesTheRacesBodiesAndRaysAndEachLevelItsLoad) {
  // Level 4 is named before level 1, so taking the lowest level instead of the first would be
  // noticed below.
  const auto [status, out] = sim("bench --runs 1 --levels 4,1 --json");
  ASSERT_EQ(status, 0) << out;
  const auto j = nlohmann::json::parse(out);
  EXPECT_EQ(j["level"], 4) << "the first level named is set beside the floor";
  EXPECT_EQ(j["bodies"].get<double>(), 6) << "the player and level 4's five riders";
  const double rays = j["rays_per_step"].get<double>();
  // Two wheels on each of six bikes make 12 rays a step; the race has to cast more than that.
  EXPECT_GT(rays, 2 * 6) << "more than the wheels' own";
  EXPECT_NEAR(j["floor_rays_per_step"].get<double>(), rays, 0.02);
  EXPECT_EQ(j["floor_bodies_on_route"], 6);
  // The racing part: after the grid and the intro, a lap of a few tens of seconds.
  EXPECT_GT(j["racing_seconds"].get<double>(), 20);
  EXPECT_GT(j["floor_ratio"].get<double>(), 0);
  ASSERT_EQ(j["levels"].size(), 2u);
  // The levels come back in the order they were asked for, not sorted.
  EXPECT_EQ(j["levels"][0]["level"], 4);
  EXPECT_EQ(j["levels"][1]["level"], 1);
  for (const auto& l : j["levels"]) {
    SCOPED_TRACE(l.dump());
    EXPECT_GT(l["load_ms"].get<double>(), 0);
    EXPECT_GT(l["load_cpu_ms"].get<double>(), 0);
    EXPECT_GT(l["peak_rss_mb"].get<double>(), 1);
    EXPECT_EQ(l["runs_load_ms"].size(), 1u);
  }
  EXPECT_EQ(sim("bench --levels 11").first, 2);
}

}  // namespace

namespace {

TEST(BalanceCommand, WritesOneRowPerLevelWithItsChecksAndAPicturePerLevel) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kestrova-balance-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path out = dir / "balance.md";
  const auto [status, said] = sim("balance --races 1 --jobs 4 --out " + out.string());
  ASSERT_EQ(status, 0) << said;
  for (int level = 1; level <= 10; ++level) {
    // Levels below 10 get a leading zero, as in level01.png. The pictures lie in a folder named
    // after the report without its extension.
    const auto png =
        dir / "balance" / ((level < 10 ? "level0" : "level") + std::to_string(level) + ".png");
    std::ifstream picture(png, std::ios::binary);
    // Starts as eight zero bytes, so a picture that is missing or too short fails the comparison
    // instead of ending the test.
    std::string signature(8, '\0');
    picture.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n") << png;
  }
  std::ifstream in(out);
  std::string line;
  // Counts table lines that do not contain the word "level", which keeps a heading row with that
  // word out of the count.
  int rows = 0;
  while (std::getline(in, line))
    if (line.rfind("| ", 0) == 0 && line.find("level") == std::string::npos) {
      ++rows;
      EXPECT_TRUE(line.find("pass") != std::string::npos || line.find("fail") != std::string::npos)
          << line;
    }
  EXPECT_EQ(rows, 10);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(sim("balance --races 0").first, 2);
}

}  // namespace
