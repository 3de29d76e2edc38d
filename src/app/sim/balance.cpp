/*
 * Runs batches of seeded races as child processes and turns their JSON output into a Markdown
 * table of checks, with one PNG a level when an output file is named. The whole job list is built
 * first, then a limited number of children run at a time. Results are tallied only afterwards, in
 * list order, so the report does not depend on which race ends first. Normal races feed a Summary
 * per level and kind of player and a LevelPicture shared by both kinds; Hard races only add to the
 * win counts. One failed or unreadable race abandons the report with status 2.
 */
#include "app/sim/balance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/png_file.h"

extern char** environ;

namespace sim {

namespace {

// What the playability checks allow.
constexpr double kMaxStall = 8;
// Seconds over a whole race, while the stall limit above applies to one unbroken standstill.
constexpr double kMaxOffRoad = 3;
constexpr double kFastestFinish = 60;
constexpr double kSlowestFinish = 150;
// An idle player never finishes: the race is called off once the field is surely home.
constexpr double kIdleTimeLimit = 200;
constexpr float kHardFullPace = 1.0f, kHardHalfPace = 0.5f;

// One child race: the first four fields say what to run, the rest is filled in as it runs. The job
// list is built with positional initialisers, so the order of these fields matters.
struct Job {
  int level;
  bool idle;
  uint64_t seed;
  float hardPace = 0;  // above 0: a "Hard" race with the autopilot at this pace
  pid_t pid = -1;
  int fd = -1;
  std::string output;
  // The child's exit code, or -1 when it did not exit by itself or was never waited for; anything
  // but 0 fails the whole command.
  int status = -1;
};

// Declared ahead of its definition because start() needs it; the default for digits can be given
// only once, so it stands here.
std::string fixed(double v, int digits = 1);

// The running binary's own path, so that the children are the same program as the parent.
std::string selfPath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("kestrova-sim") : p.string();
}

// Runs `kestrova-sim race` for the job with an argument vector (no shell) and its output piped.
bool start(Job& job, const std::string& exe, const BalanceOptions& options) {
  std::vector<std::string> args = {exe,        "race",
                                   "--level",  std::to_string(job.level),
                                   "--seed",   std::to_string(job.seed),
                                   "--player", job.idle ? "idle" : "autopilot",
                                   "--json",   "--marks"};
  // The int cast makes the argument read 200; to_string on the double would give 200.000000.
  if (job.idle) args.insert(args.end(), {"--time-limit", std::to_string(int(kIdleTimeLimit))});
  if (job.hardPace > 0)
    args.insert(args.end(), {"--difficulty", "hard", "--pace", fixed(job.hardPace, 1)});
  if (!options.contentRoot.empty())
    args.insert(args.end(), {"--content", options.contentRoot.string()});
  // posix_spawn wants a null-terminated array of mutable pointers. They point into the strings of
  // args, so args must not change from here on.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends from leaking into this child and those started later. The copy
  // that dup2 puts on the child's standard output does not carry the flag and survives the exec.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  const int rc = posix_spawn(&job.pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own write end, or drain would never see the end of the output.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }
  job.fd = pipeFds[0];
  return true;
}

// Reads until every copy of the write end is closed. A read error also ends the loop, and whatever
// arrived by then is left for the JSON parser to judge.
void drain(Job& job) {
  char buf[4096];
  ssize_t n;
  while ((n = read(job.fd, buf, sizeof buf)) > 0) job.output.append(buf, static_cast<size_t>(n));
  close(job.fd);
  job.fd = -1;
}

struct Mark {
  std::string kind;
  double x, z;
};

// A level's lap line and the trouble marks of all its races, for its picture.
struct LevelPicture {
  // Points as x, z pairs of a closed loop: the last one joins up with the first when drawn.
  std::vector<std::pair<double, double>> line;
  std::vector<Mark> marks;
};

// Running totals for one level and one kind of player. Lowest values start high and highest ones
// at 0, so the first racer counted replaces them; slowest still at 0 later means that no counted
// racer finished.
struct Summary {
  int races = 0;
  int ridersFinished = 0, riders = 0;
  int crashes = 0;    // riders thrown off, all races
  double spread = 0;  // the widest gap from first to last finisher of a race
  int playerFinished = 0;
  int bestPosition = 99, worstPosition = 0;
  double fastest = INFINITY, slowest = 0;
  double worstStall = 0, worstOffRoad = 0;
  std::string worstStallWho, worstOffRoadWho;
  int racesOverLimits = 0;  // races where some racer stalled or left the road too long
};

// Folds one race into the totals. The spread looks at every finisher and the crashes at every
// rider, but knocked-out riders and an idle player are left out of the rest: with three riders and
// one of them eliminated, riders grows by 2.
void add(Summary& s, const nlohmann::json& r, bool idle) {
  ++s.races;
  bool over = false;
  double first = INFINITY, last = 0;
  std::vector<std::string> out;
  for (const auto& e : r["eliminated"]) out.push_back(e.get<std::string>());
  for (const auto& x : r["racers"]) {
    if (x["finished"].get<bool>()) {
      first = std::min(first, x["finish_time"].get<double>());
      last = std::max(last, x["finish_time"].get<double>());
    }
    // A rider the knockout took out has no finish to make.
    const bool eliminated =
        std::find(out.begin(), out.end(), x["name"].get<std::string>()) != out.end();
    if (x["kind"] != "player") s.crashes += x["crashes"].get<int>();
    if (x["kind"] != "player" && eliminated) continue;
    const bool player = x["kind"] == "player";
    if (player && idle) continue;  // standing still is its job
    if (player) {
      s.playerFinished += x["finished"].get<bool>();
      // The place counts whether or not the player finished.
      s.bestPosition = std::min(s.bestPosition, x["position"].get<int>());
      s.worstPosition = std::max(s.worstPosition, x["position"].get<int>());
    } else {
      ++s.riders;
      s.ridersFinished += x["finished"].get<bool>();
    }
    if (x["finished"].get<bool>()) {
      s.fastest = std::min(s.fastest, x["finish_time"].get<double>());
      s.slowest = std::max(s.slowest, x["finish_time"].get<double>());
    }
    const double stall = x["longest_stall"].get<double>();
    over = over || stall > kMaxStall || x["off_road_time"].get<double>() > kMaxOffRoad;
    // Strictly greater, so on a tie the racer counted first stays named.
    if (stall > s.worstStall) {
      s.worstStall = stall;
      s.worstStallWho =
          x["name"].get<std::string>() + ", seed " + std::to_string(r["seed"].get<int>());
    }
    const double off = x["off_road_time"].get<double>();
    if (off > s.worstOffRoad) {
      s.worstOffRoad = off;
      s.worstOffRoadWho =
          x["name"].get<std::string>() + ", seed " + std::to_string(r["seed"].get<int>());
    }
  }
  // Finishes at 82.5 and 97.0 give a gap of 14.5, and a lone finisher gives 0. Without any
  // finisher first is still infinite, so the race is skipped.
  if (last > 0) s.spread = std::max(s.spread, last - first);
  // Adds 0 or 1: a race with several offenders still counts once.
  s.racesOverLimits += over;
}

void collect(LevelPicture& picture, const nlohmann::json& r) {
  // The line comes from the level's first race that has one, while marks pile up from all its
  // races. Looking up an absent key in a const JSON object is undefined, hence the contains tests.
  if (picture.line.empty() && r.contains("lap_line"))
    for (const auto& p : r["lap_line"])
      picture.line.emplace_back(p[0].get<double>(), p[1].get<double>());
  if (r.contains("marks"))
    for (const auto& m : r["marks"])
      picture.marks.push_back({m[0].get<std::string>(), m[1].get<double>(), m[2].get<double>()});
}

// The lap line in grey on white, seen from above (+x right, +z up), and a dot wherever a rider
// crashed (red), stalled (blue) or left the road (orange).
bool drawPicture(const LevelPicture& picture, const std::filesystem::path& path) {
  constexpr int kSize = 640, kMargin = 24;
  if (picture.line.size() < 2) return false;
  double x0 = INFINITY, x1 = -INFINITY, z0 = INFINITY, z1 = -INFINITY;
  for (auto [x, z] : picture.line) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), z0 = std::min(z0, z), z1 = std::max(z1, z);
  }
  // The longer side fills the 592 pixels between the margins: a lap 296 by 200 units gets 2 pixels
  // a unit and is drawn 592 by 400. The 1.0 avoids a division by zero when all points coincide.
  const double scale = (kSize - 2 * kMargin) / std::max({x1 - x0, z1 - z0, 1.0});
  std::vector<uint8_t> rgb(static_cast<size_t>(kSize) * kSize * 3, 255);
  // Paints the pixels within the radius of the rounded centre; a radius of 2 covers 13. Pixels
  // outside the image are skipped, which matters for marks, as only the lap line sets the bounds.
  auto disc = [&](double px, double py, double radius, uint8_t r, uint8_t g, uint8_t b) {
    const int r2 = static_cast<int>(std::ceil(radius));
    for (int dy = -r2; dy <= r2; ++dy)
      for (int dx = -r2; dx <= r2; ++dx) {
        const int x = static_cast<int>(std::lround(px)) + dx;
        const int y = static_cast<int>(std::lround(py)) + dy;
        if (x < 0 || y < 0 || x >= kSize || y >= kSize || dx * dx + dy * dy > radius * radius)
          continue;
        uint8_t* p = &rgb[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 3];
        p[0] = r, p[1] = g, p[2] = b;
      }
  };
  // Centred in the picture, north (+z) up.
  auto toPixel = [&](double x, double z) {
    // Image rows count downwards, so z is taken from the height. For the 592 by 400 lap cx is 24
    // and cy is 120, which puts z0 on row 520 and z1 on row 120.
    const double cx = (kSize - (x1 - x0) * scale) / 2, cy = (kSize - (z1 - z0) * scale) / 2;
    return std::pair<double, double>{cx + (x - x0) * scale, kSize - (cy + (z - z0) * scale)};
  };
  for (size_t i = 0; i < picture.line.size(); ++i) {
    auto [ax, ay] = toPixel(picture.line[i].first, picture.line[i].second);
    const auto& next = picture.line[(i + 1) % picture.line.size()];
    auto [bx, by] = toPixel(next.first, next.second);
    // Discs about half a pixel apart make a solid stroke: a 10 pixel segment takes 20 steps. At
    // least one step keeps the division by steps valid for coinciding points.
    const int steps = std::max(1, static_cast<int>(std::hypot(bx - ax, by - ay) * 2));
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      disc(ax + (bx - ax) * t, ay + (by - ay) * t, 2.0, 150, 150, 150);
    }
  }
  auto [sx, sy] = toPixel(picture.line[0].first, picture.line[0].second);
  disc(sx, sy, 5, 0, 0, 0);  // the start line
  // Drawn after the line so that the dots lie on top; where dots overlap, the later mark wins. A
  // kind other than crash or stall is painted orange.
  for (const Mark& m : picture.marks) {
    auto [px, py] = toPixel(m.x, m.z);
    if (m.kind == "crash")
      disc(px, py, 4, 220, 30, 30);
    else if (m.kind == "stall")
      disc(px, py, 4, 40, 80, 220);
    else
      disc(px, py, 4, 240, 150, 0);
  }
  // The PNG writer gets four bytes a pixel, so each one is given an opaque alpha.
  std::vector<uint8_t> rgba;
  rgba.reserve(rgb.size() / 3 * 4);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  try {
    platform::writePng(path, kSize, kSize, rgba);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::string fixed(double v, int digits) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(digits);
  o << v;
  return o.str();
}

// Without a counted finisher fastest is still infinite, so a dash is shown instead of a range.
std::string times(const Summary& s) {
  return s.slowest > 0 ? fixed(s.fastest) + "–" + fixed(s.slowest) : "–";
}

// The knockout takes an idle player out in its first round, and that ends the race before the
// riders are home.
constexpr int kKnockoutLevel = 4;

// Both summaries must keep every limit, and the limits themselves still pass: 60.0 and 150.0 are
// in range. A summary without finishers passes the time check, which an idle knockout race needs.
// Whether the autopilot player finished is not asked here.
bool meets(int level, const Summary& idle, const Summary& pilot) {
  auto within = [](const Summary& s) {
    return s.slowest == 0 || (s.fastest >= kFastestFinish && s.slowest <= kSlowestFinish);
  };
  const bool idleHome = level == kKnockoutLevel || idle.ridersFinished == idle.riders;
  const bool pilotHome = pilot.ridersFinished == pilot.riders;
  return idleHome && pilotHome && idle.worstStall <= kMaxStall && pilot.worstStall <= kMaxStall &&
         idle.worstOffRoad <= kMaxOffRoad && pilot.worstOffRoad <= kMaxOffRoad && within(idle) &&
         within(pilot);
}

}  // namespace

// Failed checks show only in the table: the command still returns 0 once the report is out.
int balanceCommand(const BalanceOptions& options, std::ostream& out, std::ostream& err) {
  if (options.races < 1) {
    err << "kestrova-sim balance: --races is at least 1\n";
    return 2;
  }
  // hardware_concurrency may return 0 when the count is unknown, so at least one job is kept.
  const int jobs = options.jobs > 0
                       ? options.jobs
                       : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  // The list must be complete before the first start, because running holds pointers into it and a
  // later push_back could move the jobs. With 5 races and 2 hard races it holds 100 + 40 jobs.
  // Idle and autopilot races use the same seeds, from 1 up.
  std::vector<Job> all;
  for (int level = 1; level <= 10; ++level)
    for (bool idle : {true, false})
      for (int i = 1; i <= options.races; ++i)
        all.push_back({level, idle, static_cast<uint64_t>(i)});
  // A smaller sample of the "Hard" riders, at the autopilot's full and half pace.
  for (int level = 1; level <= 10; ++level)
    for (float pace : {kHardFullPace, kHardHalfPace})
      for (int i = 1; i <= options.hardRaces; ++i)
        all.push_back({level, false, static_cast<uint64_t>(i), pace});

  const std::string exe = selfPath();
  std::map<pid_t, Job*> running;
  size_t next = 0, done = 0;
  while (done < all.size()) {
    while (running.size() < static_cast<size_t>(jobs) && next < all.size()) {
      Job& j = all[next++];
      if (!start(j, exe, options)) {
        err << "kestrova-sim balance: cannot start " << exe << "\n";
        return 2;
      }
      running[j.pid] = &j;
    }
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    // Jobs not collected by then keep their status of -1, so the tally below reports them as
    // failed.
    if (pid < 0) break;
    auto it = running.find(pid);
    // A child that this loop did not start is ignored and does not count as done.
    if (it == running.end()) continue;
    Job& j = *it->second;
    drain(j);
    j.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    running.erase(it);
    ++done;
  }

  std::map<int, Summary> idle, pilot;
  std::map<int, LevelPicture> pictures;
  std::pair<int, int> hardFull{0, 0}, hardHalf{0, 0};  // victories, races
  for (Job& j : all) {
    if (j.status != 0) {
      err << "kestrova-sim balance: the race of level " << j.level << " with seed " << j.seed
          << " (" << (j.idle ? "idle" : "autopilot") << ") failed\n";
      return 2;
    }
    try {
      const nlohmann::json r = nlohmann::json::parse(j.output);
      if (j.hardPace > 0) {
        // Comparing floats exactly works here because hardPace was copied from one of the two
        // constants.
        auto& [won, raced] = j.hardPace == kHardFullPace ? hardFull : hardHalf;
        won += r["outcome"] == "victory";
        ++raced;
        // Hard races stay out of the level tables, the checks and the pictures.
        continue;
      }
      add(j.idle ? idle[j.level] : pilot[j.level], r, j.idle);
      collect(pictures[j.level], r);
    } catch (const std::exception& e) {
      err << "kestrova-sim balance: unreadable race result: " << e.what() << "\n";
      return 2;
    }
  }

  std::ostringstream md;
  md << "# Balance\n\n"
     << "Made by `kestrova-sim balance --races " << options.races << "`: for every level, "
     << options.races
     << " seeded races with the player standing still (the riders' speed caps then let them "
        "ride flat out; the seed draws the riders' grid order) and "
     << options.races
     << " with the autopilot at pace 1. Each race runs on after the player's finish until every "
        "rider is home (or the time limit). Times are game seconds from the start; the spread is "
        "the widest gap in a race from its first finisher to its last; a stall is the longest "
        "time a racer's progress along the lap stood still; off road is time with something "
        "other than the road under the wheels, falling out of the world included; crashes count "
        "the riders thrown off. The checks: every rider finishes (except in level 4, where the "
        "knockout's first round ends an idle race, and riders it takes out); no racer stalls "
        "more than "
     << fixed(kMaxStall, 0) << " s or spends more than " << fixed(kMaxOffRoad, 0)
     << " s off the road; finishing times lie within " << fixed(kFastestFinish, 0) << "–"
     << fixed(kSlowestFinish, 0) << " s.\n\n"
     << "| level | idle: riders finished | idle: finish times | idle: spread | idle: worst stall "
        "| idle: worst off road | autopilot: player finished | autopilot: player places | "
        "autopilot: riders finished | autopilot: finish times | autopilot: spread | autopilot: "
        "worst stall | autopilot: worst off road | rider crashes (idle, autopilot) | races over a "
        "limit (idle, autopilot) | checks |\n"
     << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  // Names the racer only when the limit is broken: against a limit of 8, a stall of 4 reads 4.0,
  // while 9.2 is followed by the name and seed.
  auto worst = [](double v, double limit, const std::string& who) {
    return fixed(v) + (v > limit ? " (" + who + ")" : "");
  };
  for (int level = 1; level <= 10; ++level) {
    const Summary& a = idle[level];
    const Summary& b = pilot[level];
    // The cells have to follow the order of the headings above.
    md << "| " << level << " | " << a.ridersFinished << " / " << a.riders << " | " << times(a)
       << " | " << fixed(a.spread) << " | " << worst(a.worstStall, kMaxStall, a.worstStallWho)
       << " | " << worst(a.worstOffRoad, kMaxOffRoad, a.worstOffRoadWho) << " | "
       << b.playerFinished << " / " << b.races << " | "
       << (b.worstPosition ? std::to_string(b.bestPosition) + "–" + std::to_string(b.worstPosition)
                           : "–")
       << " | " << b.ridersFinished << " / " << b.riders << " | " << times(b) << " | "
       << fixed(b.spread) << " | " << worst(b.worstStall, kMaxStall, b.worstStallWho) << " | "
       << worst(b.worstOffRoad, kMaxOffRoad, b.worstOffRoadWho) << " | " << a.crashes << ", "
       << b.crashes << " | " << a.racesOverLimits << ", " << b.racesOverLimits << " | "
       << (meets(level, a, b) ? "pass" : "**fail**") << " |\n";
  }
  if (hardFull.second > 0)
    md << "\n\"Hard\" riders (`kestrova-sim race --difficulty hard`: their own speed range with a "
          "rubber band on the gap, not the player's speed), "
       << options.hardRaces << " races a level: at pace 1 the player won " << hardFull.first
       << " of " << hardFull.second << ", at pace 0.5 " << hardHalf.first << " of "
       << hardHalf.second << ".\n";
  // With no output file the table goes to the stream and no pictures are drawn.
  if (options.out.empty()) {
    out << md.str();
    return 0;
  }
  // One picture a level beside the table: where the riders got into trouble.
  const std::filesystem::path folder = options.out.parent_path() / "balance";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  md << "\nWhere the riders got into trouble in these races, one picture a level (the lap seen "
        "from above, the start line black; red: thrown off, blue: stalled 3 s, orange: off the "
        "road 1 s):\n\n";
  for (int level = 1; level <= 10; ++level) {
    // Padded to two digits, so that level02.png sorts before level10.png.
    const std::string name = (level < 10 ? "level0" : "level") + std::to_string(level) + ".png";
    if (!drawPicture(pictures[level], folder / name)) {
      err << "kestrova-sim balance: cannot write " << (folder / name).string() << "\n";
      return 2;
    }
    // The link is relative to the table's own folder: for docs/balance.md the pictures are in
    // docs/balance.
    md << "![level " << level << "](balance/" << name << ")\n";
  }
  std::ofstream file(options.out);
  if (!(file << md.str())) {
    err << "kestrova-sim balance: cannot write " << options.out.string() << "\n";
    return 2;
  }
  out << "wrote " << options.out.string() << "\n";
  return 0;
}

}  // namespace sim
