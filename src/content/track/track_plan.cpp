/*
 * Turns a track's JSON document into a checked TrackPlan. parseTrackPlan goes through the fields
 * in order, using a Reader that checks type and range and reports a failure at the JSON pointer of
 * the bad value. The first failure ends the parse: the code after each check uses the value
 * without testing it again, so it depends on doc.fail not returning. Optional fields keep the
 * defaults written in TrackPlan.
 */
#include "content/track/track_plan.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "content/json_document.h"

namespace content {

using nlohmann::json;
using Ptr = json::json_pointer;

namespace {

// A new field must be added here as well as read below, or files that use it are refused.
// "$comment" is accepted but not read.
const std::set<std::string> kTrackKeys = {
    "name",      "style",   "roadWidth", "maxBanking", "barrierHeight", "waypointSpacing",
    "gridSlots", "scenery", "ramps",     "points",     "$comment"};
const std::set<std::string> kSceneryKeys = {"trees", "rocks", "seed", "$comment"};
const std::set<std::string> kRampKeys = {"distance", "length", "height", "width", "$comment"};

constexpr size_t kMinPoints = 4;
constexpr size_t kMaxPoints = 400;
constexpr float kMaxCoordinate = 5000;
constexpr float kMaxElevation = 500;
constexpr float kMaxBank = 15;
// The spline's knots need neighbours apart.
constexpr float kMinPointGap = 2;

// %g keeps messages short: 0.1 is shown as 0.1, where std::to_string would give 0.100000.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Holds only a reference, so the document must outlive it.
class Reader {
 public:
  explicit Reader(const JsonDocument& doc) : doc_(doc) {}

  // Call this before looking up members, since it also proves that the node is an object. Refusing
  // unknown keys means a misspelt optional field gives an error instead of silently taking its
  // default.
  void keys(const Ptr& at, const std::set<std::string>& allowed, const std::string& what) {
    const json& node = doc_.root()[at];
    if (!node.is_object()) doc_.fail(at, what + " must be an object");
    for (auto& [k, v] : node.items())
      if (!allowed.count(k)) doc_.fail(at / k, "unknown key \"" + k + "\" in " + what);
  }

  // The value must exist, so callers check for the key or the array's size first. Both limits are
  // allowed. The comparison is made in float, so a height of 0.1 in the file equals the limit 0.1f
  // and passes.
  float real(const Ptr& at, const std::string& field, float lo, float hi) {
    const json& v = doc_.root()[at];
    if (!v.is_number()) doc_.fail(at, "\"" + field + "\" must be a number");
    float f = v.get<float>();
    if (!std::isfinite(f) || f < lo || f > hi)
      doc_.fail(at, "\"" + field + "\" must be between " + number(lo) + " and " + number(hi) +
                        " (got " + number(f) + ")");
    return f;
  }

  // Only a missing key gives the fallback, which is not range-checked; a key set to null fails as
  // not being a number.
  float realOr(const Ptr& parent, const std::string& key, float lo, float hi, float fallback) {
    if (!doc_.root()[parent].contains(key)) return fallback;
    return real(parent / key, key, lo, hi);
  }

  long whole(const Ptr& at, const std::string& field, long lo, long hi) {
    const json& v = doc_.root()[at];
    // A number written with a decimal point is refused even if it is whole: 12 passes, 12.0 does
    // not.
    if (!v.is_number_integer()) doc_.fail(at, "\"" + field + "\" must be a whole number");
    long n = v.get<long>();
    if (n < lo || n > hi)
      doc_.fail(at, "\"" + field + "\" must be between " + std::to_string(lo) + " and " +
                        std::to_string(hi) + " (got " + std::to_string(n) + ")");
    return n;
  }

  const JsonDocument& doc() const { return doc_; }

 private:
  const JsonDocument& doc_;
};

ControlPoint point(Reader& r, const Ptr& at, size_t index) {
  const json& node = r.doc().root()[at];
  const std::string field = "points/" + std::to_string(index);
  // Checked before the elements are read, because the lookups below need indices 0 to 2 to exist.
  if (!node.is_array() || node.size() < 3 || node.size() > 4)
    r.doc().fail(at, "\"" + field + "\" must be [x, z, elevation] or [x, z, elevation, bank]");
  ControlPoint p;
  p.x = r.real(at / 0, field + " x", -kMaxCoordinate, kMaxCoordinate);
  p.z = r.real(at / 1, field + " z", -kMaxCoordinate, kMaxCoordinate);
  p.elevation = r.real(at / 2, field + " elevation", -kMaxElevation, kMaxElevation);
  // With three values the bank stays empty, which is different from a written 0: empty means it
  // follows from the curvature.
  if (node.size() == 4) p.bankDegrees = r.real(at / 3, field + " bank", -kMaxBank, kMaxBank);
  return p;
}

// Needs the road width already read and checked, as it is both the largest width allowed and the
// default. A parsed ramp therefore has its real width, not 0.
RampPlan ramp(Reader& r, const Ptr& at, float roadWidth) {
  r.keys(at, kRampKeys, "a ramp");
  const json& node = r.doc().root()[at];
  for (const char* k : {"distance", "length", "height"})
    if (!node.contains(k)) r.doc().fail(at, std::string("a ramp needs \"") + k + "\"");
  RampPlan ramp;
  ramp.distance = r.real(at / "distance", "distance", 0, 10000);
  ramp.length = r.real(at / "length", "length", 2, 40);
  ramp.height = r.real(at / "height", "height", 0.1f, 3);
  ramp.width = r.realOr(at, "width", 2, roadWidth, roadWidth);
  return ramp;
}

}  // namespace

TrackPlan parseTrackPlan(std::shared_ptr<const JsonDocument> docPtr) {
  const JsonDocument& doc = *docPtr;
  Reader r(doc);
  const Ptr root;
  r.keys(root, kTrackKeys, "a track");
  const json& node = doc.root();
  for (const char* k : {"name", "style", "roadWidth", "points"})
    if (!node.contains(k)) doc.fail(root, std::string("a track needs \"") + k + "\"");

  TrackPlan plan;
  if (!node["name"].is_string() || node["name"].get<std::string>().empty())
    doc.fail(Ptr("/name"), "\"name\" must be a non-empty text");
  plan.name = node["name"].get<std::string>();
  // The cast is valid because the range 1 to 2 matches the values of TrackStyle; a new style needs
  // the upper limit raised too.
  plan.style = static_cast<TrackStyle>(r.whole(Ptr("/style"), "style", 1, 2));
  plan.roadWidth = r.real(Ptr("/roadWidth"), "roadWidth", 6, 20);
  // The plan's current value is passed as the fallback, so the defaults are written only in the
  // struct.
  plan.maxBankingDegrees = r.realOr(root, "maxBanking", 0, kMaxBank, plan.maxBankingDegrees);
  plan.barrierHeight = r.realOr(root, "barrierHeight", 0.5, 4, plan.barrierHeight);
  plan.waypointSpacing = r.realOr(root, "waypointSpacing", 5, 100, plan.waypointSpacing);
  if (node.contains("gridSlots"))
    plan.gridSlots = static_cast<int>(r.whole(Ptr("/gridSlots"), "gridSlots", 1, 24));

  if (node.contains("scenery")) {
    const Ptr at("/scenery");
    r.keys(at, kSceneryKeys, "\"scenery\"");
    plan.scenery.trees = r.realOr(at, "trees", 0, 1, plan.scenery.trees);
    plan.scenery.rocks = r.realOr(at, "rocks", 0, 1, plan.scenery.rocks);
    if (node["scenery"].contains("seed"))
      plan.scenery.seed = static_cast<uint32_t>(r.whole(at / "seed", "seed", 0, 0xffffffffL));
  }

  if (node.contains("ramps")) {
    if (!node["ramps"].is_array()) doc.fail(Ptr("/ramps"), "\"ramps\" must be a list");
    for (size_t i = 0; i < node["ramps"].size(); ++i)
      plan.ramps.push_back(ramp(r, Ptr("/ramps") / i, plan.roadWidth));
  }

  const Ptr pointsAt("/points");
  const json& points = node["points"];
  if (!points.is_array()) doc.fail(pointsAt, "\"points\" must be a list of [x, z, elevation]");
  if (points.size() < kMinPoints || points.size() > kMaxPoints)
    doc.fail(pointsAt, "\"points\" needs " + std::to_string(kMinPoints) + " to " +
                           std::to_string(kMaxPoints) + " points (got " +
                           std::to_string(points.size()) + ")");
  for (size_t i = 0; i < points.size(); ++i) plan.points.push_back(point(r, pointsAt / i, i));
  // The remainder also compares the last point with the first, because the lap is closed: a file
  // that repeats its first point at the end is refused. The gap includes elevation, and the error
  // names the later point of the pair, which is points/0 for the last one.
  for (size_t i = 0; i < plan.points.size(); ++i) {
    const ControlPoint& a = plan.points[i];
    const ControlPoint& b = plan.points[(i + 1) % plan.points.size()];
    float gap = std::hypot(b.x - a.x, b.z - a.z, b.elevation - a.elevation);
    if (gap < kMinPointGap)
      doc.fail(pointsAt / ((i + 1) % plan.points.size()),
               "\"points/" + std::to_string((i + 1) % plan.points.size()) + "\" is within " +
                   number(kMinPointGap) + " m of the point before it");
  }
  // Left until the end because `doc` and the Reader refer to the document through this pointer's
  // object. The move hands ownership to the plan, which keeps the document alive for later
  // messages.
  plan.source = std::move(docPtr);
  return plan;
}

TrackPlan loadTrackPlan(const std::filesystem::path& file, const std::string& shownName) {
  return parseTrackPlan(std::make_shared<const JsonDocument>(JsonDocument::load(file, shownName)));
}

}  // namespace content
