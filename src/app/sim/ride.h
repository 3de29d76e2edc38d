#pragma once
// `kestrova-sim ride`: one bike on the test track, driven by a timed input script, with an
// optional per-frame CSV of what the bike did.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

struct RideSegment {
  int line = 0;
  float seconds = 0;
  float throttle = 0;  // -1..1
  float steer = 0;     // -1..1, positive to the right
  bool brake = false;  // hand brake
  bool boost = false;
};

struct RideScript {
  bool touch = false;  // on-screen controls; otherwise the keyboard axes
  std::vector<RideSegment> segments;
};

// Throws ScenarioError ("file:line: reason") on a bad script.
RideScript parseRideScript(const std::string& text, const std::string& fileName);

struct RideOptions {
  std::filesystem::path contentRoot;
  std::filesystem::path dataDir;
  std::filesystem::path script;
  std::filesystem::path csv;  // empty: none
  std::string scene = "scenes/ride.json";
  std::string start = "/TestTrack/Grid/Slot0";
  uint64_t seed = 1;
};

// 0 on success, 2 on bad input. Prints a one-line JSON summary on `out`.
int runRide(const RideOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sim
