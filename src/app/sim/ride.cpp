/*
 * Plays a text script of timed inputs on the bike of one scene and prints a one-line JSON summary,
 * with a CSV row per frame on request. The script is parsed before the engine exists, so a bad one
 * is reported without loading a scene. In each frame applyInputs sets the segment's inputs, the
 * engine advances, and the row lambda then samples the bike, in that order. Failures reported here
 * return 2, a completed ride 0.
 */
#include "app/sim/ride.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/sim/scenario_error.h"
#include "bike/BikeControl.h"
#include "content/content_error.h"
#include "content/register_content.h"
#include "content/scene_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"

namespace sim {

// Each line is one segment: "2.5 throttle 1 steer -0.3 boost" holds those inputs for 2.5 s, and
// inputs not named keep the RideSegment defaults. The result has at least one segment; anything
// else throws ScenarioError with the file name and line number.
RideScript parseRideScript(const std::string& text, const std::string& fileName) {
  RideScript script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A line with only a comment ends up without words and is skipped below, but it has been
    // counted, so reported line numbers match the file.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    // Always throws, so the code after a call to it runs only when the check passed.
    auto bad = [&](const std::string& why) -> void { throw ScenarioError(fileName, number, why); };
    if (first == "mode") {
      std::string mode;
      words >> mode;
      if (mode != "keys" && mode != "touch") bad("mode is keys or touch");
      // One mode holds for the whole script, so it cannot change between segments.
      if (!script.segments.empty()) bad("mode comes before the first segment");
      script.touch = mode == "touch";
      continue;
    }
    RideSegment s;
    s.line = number;
    try {
      size_t used = 0;
      s.seconds = std::stof(first, &used);
      // std::stof stops quietly at the first character it cannot use: "2s" gives 2 with one of two
      // characters used. The throw lands in the catch below and becomes the same error as text
      // without a number.
      if (used != first.size()) throw std::invalid_argument("");
    } catch (const std::exception&) {
      bad("a segment starts with its length in seconds, got \"" + first + "\"");
    }
    // The negated comparison rejects NaN as well, which std::stof accepts as a number.
    if (!(s.seconds > 0) || s.seconds > 3600) bad("a segment lasts more than 0 and at most 3600 s");
    std::string word;
    auto value = [&](const char* name) {
      std::string v;
      if (!(words >> v)) bad(std::string(name) + " needs a value from -1 to 1");
      try {
        size_t used = 0;
        float f = std::stof(v, &used);
        if (used != v.size() || f < -1 || f > 1) throw std::invalid_argument("");
        return f;
      } catch (const std::exception&) {
        bad(std::string(name) + " needs a value from -1 to 1, got \"" + v + "\"");
      }
      // Not reached, as bad throws; it only gives the lambda a return on every path.
      return 0.0f;
    };
    while (words >> word) {
      if (word == "throttle")
        s.throttle = value("throttle");
      else if (word == "steer")
        s.steer = value("steer");
      else if (word == "brake")
        s.brake = true;
      else if (word == "boost")
        s.boost = true;
      else
        bad("unknown input \"" + word + "\" (throttle V, steer V, brake, boost)");
    }
    script.segments.push_back(s);
  }
  // The number here is that of the last line read, or 0 for an empty script.
  if (script.segments.empty()) throw ScenarioError(fileName, number, "the script has no segments");
  return script;
}

namespace {

// Sets every input on each call, including those the segment leaves out, so nothing stays pressed
// from the segment before. Touch mode writes the bike's fields directly and splits the signed
// throttle: -0.4 gives accelFwd 0 and accelBack -0.4. Keys mode goes through the input module
// instead.
void applyInputs(platform::Engine& engine, BikeControl& bike, const RideScript& script,
                 const RideSegment& s) {
  if (script.touch) {
    bike.controlMode = ControlMode::touch;
    bike.accelFwd = s.throttle > 0 ? s.throttle : 0;
    bike.accelBack = s.throttle < 0 ? s.throttle : 0;
    bike.steerAmount = s.steer;
    bike.brake = s.brake;
    bike.shift = s.boost;
  } else {
    bike.controlMode = ControlMode::simple;
    auto& in = platform::Input::of(engine);
    in.overrideAxis("Vertical", s.throttle);
    in.overrideAxis("Horizontal", s.steer);
    in.setKey(platform::Key::Space, s.brake);
    in.setKey(platform::Key::LeftShift, s.boost);
  }
}

}  // namespace

int runRide(const RideOptions& options, std::ostream& out, std::ostream& err) {
  content::registerAll();
  std::ifstream in(options.script, std::ios::binary);
  if (!in) {
    err << options.script.string() << ":0: cannot read the ride script\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  RideScript script;
  try {
    script = parseRideScript(text.str(), options.script.string());
  } catch (const ScenarioError& e) {
    err << e.what() << "\n";
    return 2;
  }
  std::ofstream csv;
  if (!options.csv.empty()) {
    csv.open(options.csv);
    if (!csv) {
      err << options.csv.string() << ":0: cannot write the CSV file\n";
      return 2;
    }
    csv << "time,speed,gear,motorRPM,accel,steer,x,y,z,heading,grounded,Wheelie,MotorRotation\n";
  }

  platform::Engine engine(platform::EngineOptions{options.seed, options.dataDir});
  platform::Input::of(engine);
  content::SceneLoader loader(options.contentRoot);
  try {
    engine.scenes().replaceWith([&](platform::World& w) { loader.load(w, options.scene); });
  } catch (const content::ContentError& e) {
    err << e.what() << "\n";
    return 2;
  }
  BikeControl* bike = engine.world().findObjectOfType<BikeControl>();
  if (!bike) {
    err << options.scene << ":0: the ride scene has no bike\n";
    return 2;
  }
  bike->activeControl = true;
  bike->isai = false;
  // On the grid's pole slot when the scene has one.
  if (platform::GameObject* slot = engine.world().findPath(options.start)) {
    // The lift follows the slot's own up direction, so it also clears a tilted slot.
    auto& t = slot->transform();
    bike->transform().setPositionAndRotation(t.position() + t.up() * 0.75f, t.rotation());
  }

  // A zero_to_100 of -1 in the summary means that the bike never reached 100.
  double distance = 0, zeroTo100 = -1;
  float topSpeed = 0;
  // Taken after the move to the grid slot, so that jump does not count as distance ridden.
  platform::Vec3 last = bike->transform().position();
  auto row = [&] {
    const auto& t = bike->transform();
    platform::Vec3 p = t.position();
    distance += platform::distance(p, last);
    last = p;
    topSpeed = std::max(topSpeed, bike->speed);
    if (zeroTo100 < 0 && bike->speed >= 100) zeroTo100 = engine.time().timeSinceLevelLoad();
    // The totals above are needed for the summary even when no CSV was asked for, so the return
    // comes after them.
    if (!csv.is_open()) return;
    csv << fmt::format(
        "{:.4f},{:.3f},{},{:.1f},{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.2f},{},{:.3f},{:.3f}\n",
        engine.time().timeSinceLevelLoad(), bike->speed, bike->currentGear, bike->motorRPM,
        bike->accel, bike->steer, p.x, p.y, p.z, t.eulerAngles().y, bike->grounded ? 1 : 0,
        bike->Wheelie, bike->MotorRotation);
  };
  for (const RideSegment& s : script.segments) {
    // Counted from the time actually reached, so a segment that overruns by part of a frame pushes
    // the later ones back.
    double end = engine.time().time() + s.seconds;
    // The small margin keeps rounding in the summed frame times from adding one more frame to a
    // segment that is already complete.
    while (engine.time().time() + 1e-9 < end) {
      applyInputs(engine, *bike, script, s);
      engine.frame();
      row();
    }
  }
  const auto p = bike->transform().position();
  // Upright means less than 30 degrees of roll either way; deltaAngle wraps the angle, so 350
  // counts as 10 degrees off and passes.
  out << nlohmann::json{{"time", engine.time().timeSinceLevelLoad()},
                        {"distance", distance},
                        {"top_speed", topSpeed},
                        {"zero_to_100", zeroTo100},
                        {"final_speed", bike->speed},
                        {"gear", bike->currentGear},
                        {"position", {p.x, p.y, p.z}},
                        {"upright", std::fabs(platform::mathf::deltaAngle(
                                        bike->transform().eulerAngles().z, 0)) < 30}}
             .dump()
      << "\n";
  return 0;
}

}  // namespace sim
