/*
 * Runs the same numbered mix of races in two ways and sums up what went wrong. First each race
 * runs in a forked child, several at once, which sends a short verdict back through a pipe while
 * the parent collects its exit status and peak memory. Then races run one after another in this
 * process, with resident memory sampled after each. A race is fully given by its index, so the
 * parent can describe a child's race without being told. The children come first, so they do not
 * inherit memory left behind by the races run in this process.
 */
#include "app/sim/soak.h"

#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/sim/race.h"
#include "platform/core/log.h"

namespace sim {
namespace {

// Race i of the mix: every level in turn, idle then autopilot, a new seed every 20 races.
RaceOptions raceNumber(int i, const std::filesystem::path& contentRoot) {
  // Race 37, for example, is level 8 (37 % 10 = 7), on autopilot (37 / 10 = 3, odd), with seed 2
  // (1 + 37 / 20).
  RaceOptions r;
  r.level = 1 + i % 10;
  r.player = (i / 10) % 2 == 0 ? PlayerMode::Idle : PlayerMode::Autopilot;
  r.seed = static_cast<uint64_t>(1 + i / 20);
  r.contentRoot = contentRoot;
  return r;
}

std::string describe(const RaceOptions& r) {
  return fmt::format("level {} seed {} {}", r.level, r.seed,
                     r.player == PlayerMode::Idle ? "idle" : "autopilot");
}

// Whether any number of the result is not a number (or infinite).
bool hasNaN(const RaceResult& r) {
  auto bad = [](double v) { return !std::isfinite(v); };
  if (bad(r.raceTime) || bad(r.fuelLeft) || bad(r.simulatedSeconds) || bad(r.cpuSeconds))
    return true;
  for (const RacerResult& racer : r.racers)
    if (bad(racer.finishTime) || bad(racer.longestStall) || bad(racer.offRoadTime)) return true;
  return false;
}

// Resident memory of this process now, in bytes.
double residentBytes() {
  // The first two fields of statm are the total and the resident size, both in pages. If the file
  // cannot be read the result is 0.
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// What the parent keeps of a running race: its number in the mix and the read end of its pipe,
// which is closed once the child has ended.
struct Child {
  int index;
  int fd;
};

double mb(double bytes) {
  return bytes / (1024.0 * 1024.0);
}

}  // namespace

int soakCommand(const SoakOptions& options, std::ostream& out, std::ostream& err) {
  if (options.races < 0 || options.driftRaces < 0 || (options.races + options.driftRaces) < 1) {
    err << "kestrova-sim soak: --races and --drift-races are 0 or more, not both 0\n";
    return 2;
  }
  // hardware_concurrency may return 0 when it cannot tell, hence at least one job.
  const int jobs = options.jobs > 0
                       ? options.jobs
                       : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  // Set before the first fork, so the children inherit it.
  platform::log::setPrintLevel(platform::LogLevel::Error);

  // Each race in a child process: its peak RSS is its own, and a crash is only counted.
  std::vector<std::string> problems;
  std::vector<double> peakMb;
  int crashes = 0, errors = 0, nans = 0;
  std::map<pid_t, Child> running;
  int next = 0;
  // Each round fills the free places and then waits for one child to end, until every race has
  // been started and collected.
  while (next < options.races || !running.empty()) {
    while (static_cast<int>(running.size()) < jobs && next < options.races) {
      int fds[2];
      if (pipe(fds) != 0) {
        err << "kestrova-sim soak: cannot make a pipe\n";
        return 2;
      }
      const int index = next++;
      // Text still in the buffer would be copied into the child and could be printed twice.
      out.flush();
      const pid_t pid = fork();
      if (pid < 0) {
        err << "kestrova-sim soak: cannot start a race\n";
        return 2;
      }
      if (pid == 0) {
        close(fds[0]);
        std::string verdict;
        int code = 0;
        try {
          const RaceResult r = runRace(raceNumber(index, options.contentRoot));
          verdict = hasNaN(r) ? "nan" : "ok";
        } catch (const std::exception& e) {
          verdict = std::string("error ") + e.what();
          code = 2;
        }
        // The parent reads only after the child has ended, so the verdict must fit in the pipe's
        // buffer; a longer one would block this write while the parent waits.
        if (write(fds[1], verdict.data(), verdict.size()) < 0) code = 3;
        // _exit skips the exit handlers and static destructors the child took over from the
        // parent.
        _exit(code);
      }
      // The parent's copy of the write end has to go before the next fork: while any process holds
      // it open, the read below would not come to an end of file.
      close(fds[1]);
      running[pid] = {index, fds[0]};
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of just the child that ended, so each peak belongs to one race.
    const pid_t pid = wait4(-1, &status, 0, &usage);
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    const Child child = it->second;
    running.erase(it);
    std::string verdict;
    char buffer[512];
    for (ssize_t n; (n = read(child.fd, buffer, sizeof buffer)) > 0;)
      verdict.append(buffer, static_cast<size_t>(n));
    close(child.fd);
    const std::string what = describe(raceNumber(child.index, options.contentRoot));
    peakMb.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);  // ru_maxrss is in KiB
    // Tested before the verdict, which a crash usually leaves empty. The exit code is not looked
    // at: without a signal the verdict alone decides, and an empty one counts as an error.
    if (WIFSIGNALED(status)) {
      ++crashes;
      problems.push_back(fmt::format("{}: crashed (signal {})", what, WTERMSIG(status)));
    } else if (verdict == "nan") {
      ++nans;
      problems.push_back(what + ": a result is not a number");
    } else if (verdict != "ok") {
      ++errors;
      problems.push_back(what + ": " + (verdict.empty() ? "no result" : verdict));
    }
  }

  // Many races in this one process: what they leave behind shows as growth.
  std::vector<double> rss;
  for (int i = 0; i < options.driftRaces; ++i) {
    const RaceOptions race = raceNumber(i, options.contentRoot);
    try {
      if (hasNaN(runRace(race))) {
        ++nans;
        problems.push_back(describe(race) + " (in one process): a result is not a number");
      }
    } catch (const std::exception& e) {
      ++errors;
      problems.push_back(describe(race) + " (in one process): " + e.what());
    }
    // Sampled after a failed race too, so rss[i] is always the memory after race i + 1.
    rss.push_back(residentBytes());
  }

  out << fmt::format("soak: {} races in their own processes ({} at once), {} in one process\n",
                     options.races, jobs, options.driftRaces);
  out << fmt::format("crashes {}, errors {}, NaN {}\n", crashes, errors, nans);
  if (!peakMb.empty()) {
    std::sort(peakMb.begin(), peakMb.end());
    // With an even number of races this is the upper of the two middle values.
    out << fmt::format("peak RSS per race: median {:.1f} MB, max {:.1f} MB\n",
                       peakMb[peakMb.size() / 2], peakMb.back());
  }
  double drift = 0;
  if (!rss.empty()) {
    // Once every level has run in both modes (20 races, or a tenth if more) the caches are
    // warm; growth from there on is drift.
    const size_t warm = std::min(rss.size() - 1, std::max<size_t>(20, rss.size() / 10) - 1);
    // With 200 races the base is the sample after race 20, with 1000 the one after race 100. With
    // 20 or fewer it is the last sample itself, so the drift is 0. Going from 200 MB to 206 MB
    // gives 0.03, within kMaxDrift.
    drift = (rss.back() - rss[warm]) / rss[warm];
    out << fmt::format(
        "RSS in one process: {:.1f} MB after race {}, {:.1f} MB after race {}: "
        "drift {:+.1f} %\n",
        mb(rss[warm]), warm + 1, mb(rss.back()), rss.size(), drift * 100);
  }
  for (const std::string& p : problems) out << "  " << p << "\n";
  // Only growth can fail the run: a negative drift passes, and without races in this process it
  // stays 0.
  return crashes == 0 && errors == 0 && nans == 0 && drift <= kMaxDrift ? 0 : 1;
}

}  // namespace sim
