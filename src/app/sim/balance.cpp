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

extern char** environ;

namespace sim {

namespace {

// What the playability checks allow.
constexpr double kMaxStall = 8;
constexpr double kMaxOffRoad = 3;
constexpr double kFastestFinish = 60;
constexpr double kSlowestFinish = 150;
// An idle player never finishes: the race is called off once the field is surely home.
constexpr double kIdleTimeLimit = 200;

struct Job {
  int level;
  bool idle;
  uint64_t seed;
  pid_t pid = -1;
  int fd = -1;
  std::string output;
  int status = -1;
};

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
                                   "--json"};
  if (job.idle) args.insert(args.end(), {"--time-limit", std::to_string(int(kIdleTimeLimit))});
  if (!options.contentRoot.empty())
    args.insert(args.end(), {"--content", options.contentRoot.string()});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  const int rc = posix_spawn(&job.pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }
  job.fd = pipeFds[0];
  return true;
}

void drain(Job& job) {
  char buf[4096];
  ssize_t n;
  while ((n = read(job.fd, buf, sizeof buf)) > 0) job.output.append(buf, static_cast<size_t>(n));
  close(job.fd);
  job.fd = -1;
}

struct Summary {
  int races = 0;
  int ridersFinished = 0, riders = 0;
  int playerFinished = 0;
  int bestPosition = 99, worstPosition = 0;
  double fastest = INFINITY, slowest = 0;
  double worstStall = 0, worstOffRoad = 0;
  std::string worstStallWho, worstOffRoadWho;
  int racesOverLimits = 0;  // races where some racer stalled or left the road too long
};

void add(Summary& s, const nlohmann::json& r, bool idle) {
  ++s.races;
  bool over = false;
  for (const auto& x : r["racers"]) {
    const bool player = x["kind"] == "player";
    if (player && idle) continue;  // standing still is its job
    if (player) {
      s.playerFinished += x["finished"].get<bool>();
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
  s.racesOverLimits += over;
}

std::string fixed(double v, int digits = 1) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(digits);
  o << v;
  return o.str();
}

std::string times(const Summary& s) {
  return s.slowest > 0 ? fixed(s.fastest) + "–" + fixed(s.slowest) : "–";
}

// The knockout takes an idle player out in its first round, and that ends the race before the
// riders are home.
constexpr int kKnockoutLevel = 4;

bool meets(int level, const Summary& idle, const Summary& pilot) {
  auto within = [](const Summary& s) {
    return s.slowest == 0 || (s.fastest >= kFastestFinish && s.slowest <= kSlowestFinish);
  };
  const bool idleHome = level == kKnockoutLevel || idle.ridersFinished == idle.riders;
  return idleHome && idle.worstStall <= kMaxStall && pilot.worstStall <= kMaxStall &&
         idle.worstOffRoad <= kMaxOffRoad && pilot.worstOffRoad <= kMaxOffRoad && within(idle) &&
         within(pilot);
}

}  // namespace

int balanceCommand(const BalanceOptions& options, std::ostream& out, std::ostream& err) {
  if (options.races < 1) {
    err << "kestrova-sim balance: --races is at least 1\n";
    return 2;
  }
  const int jobs = options.jobs > 0
                       ? options.jobs
                       : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<Job> all;
  for (int level = 1; level <= 10; ++level)
    for (bool idle : {true, false})
      for (int i = 1; i <= options.races; ++i)
        all.push_back({level, idle, static_cast<uint64_t>(i)});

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
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    Job& j = *it->second;
    drain(j);
    j.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    running.erase(it);
    ++done;
  }

  std::map<int, Summary> idle, pilot;
  for (Job& j : all) {
    if (j.status != 0) {
      err << "kestrova-sim balance: the race of level " << j.level << " with seed " << j.seed
          << " (" << (j.idle ? "idle" : "autopilot") << ") failed\n";
      return 2;
    }
    try {
      add(j.idle ? idle[j.level] : pilot[j.level], nlohmann::json::parse(j.output), j.idle);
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
        "ride flat out) and "
     << options.races
     << " with the autopilot at pace 1. Times are game seconds from the start; a stall is the "
        "longest time a racer's progress along the lap stood still; off road is time with "
        "something other than the road under the wheels. The checks: in idle races every rider "
        "finishes (except in level 4, where the knockout's first round ends an idle race); no "
        "racer stalls more than "
     << fixed(kMaxStall, 0) << " s or spends more than " << fixed(kMaxOffRoad, 0)
     << " s off the road; finishing times lie within " << fixed(kFastestFinish, 0) << "–"
     << fixed(kSlowestFinish, 0) << " s.\n\n"
     << "| level | idle: riders finished | idle: finish times | idle: worst stall | idle: worst "
        "off road | autopilot: player finished | autopilot: player places | autopilot: finish "
        "times | autopilot: worst stall | autopilot: worst off road | races over a limit (idle, "
        "autopilot) | checks |\n"
     << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (int level = 1; level <= 10; ++level) {
    const Summary& a = idle[level];
    const Summary& b = pilot[level];
    md << "| " << level << " | " << a.ridersFinished << " / " << a.riders << " | " << times(a)
       << " | " << fixed(a.worstStall)
       << (a.worstStall > kMaxStall ? " (" + a.worstStallWho + ")" : "") << " | "
       << fixed(a.worstOffRoad)
       << (a.worstOffRoad > kMaxOffRoad ? " (" + a.worstOffRoadWho + ")" : "") << " | "
       << b.playerFinished << " / " << b.races << " | "
       << (b.worstPosition ? std::to_string(b.bestPosition) + "–" + std::to_string(b.worstPosition)
                           : "–")
       << " | " << times(b) << " | " << fixed(b.worstStall)
       << (b.worstStall > kMaxStall ? " (" + b.worstStallWho + ")" : "") << " | "
       << fixed(b.worstOffRoad)
       << (b.worstOffRoad > kMaxOffRoad ? " (" + b.worstOffRoadWho + ")" : "") << " | "
       << a.racesOverLimits << ", " << b.racesOverLimits << " | "
       << (meets(level, a, b) ? "pass" : "**fail**") << " |\n";
  }
  if (options.out.empty()) {
    out << md.str();
    return 0;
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
