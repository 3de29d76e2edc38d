#include "app/sim/autopilot.h"

#include <algorithm>
#include <cmath>

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "shared/WaypointContainer.h"

namespace sim {

using platform::Vec3;

namespace {

constexpr float kSpeedUnit = 2.7f;  // BikeControl::speed per m/s
// A throttle of 1 lets the rear wheel spin up to this road speed (5500 rpm on a 0.3 m wheel);
// less throttle cuts the motor at proportionally less, which holds a speed without braking.
constexpr float kFullThrottleSpeed = 172.8f;
constexpr float kStuckSpeed = 2;    // bike speed units
constexpr float kStuckSeconds = 3;  // nearly still this long counts as stuck
constexpr float kReverseSeconds = 1.5f;
constexpr float kRearingSpeed = 20;     // bike speed units
constexpr float kRearingPitch = 0.34f;  // sine of 20 degrees, three times the steepest grade
constexpr float kLostOffset = 30;       // m: further off the line than this, search the whole lap
constexpr float kReaction = 0.3f;       // s: the speed limit is read this far ahead
constexpr float kThrottleRise = 2;      // throttle opened per second
// A touch of throttle: the motor cuts out above 3.5 m/s, and any throttle at all keeps the
// wheels' coasting drag off, so the bike runs free.
constexpr float kRoll = 0.02f;
constexpr float kAstray = 0.6f;    // rad of heading error
constexpr float kAstraySpeed = 5;  // m/s

// Horizontal only: bends are in plan.
float flatLength2(Vec3 v) {
  return v.x * v.x + v.z * v.z;
}

// Centripetal Catmull-Rom (Barry and Goldman's pyramid) between p1 and p2, u in 0..1.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
  auto knot = [](Vec3 a, Vec3 b) { return std::max(std::sqrt(platform::distance(a, b)), 1e-3f); };
  const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  const float t = t1 + (t2 - t1) * u;
  auto mix = [](Vec3 a, Vec3 b, float ta, float tb, float tt) {
    return a * ((tb - tt) / (tb - ta)) + b * ((tt - ta) / (tb - ta));
  };
  Vec3 a1 = mix(p0, p1, t0, t1, t), a2 = mix(p1, p2, t1, t2, t), a3 = mix(p2, p3, t2, t3, t);
  Vec3 b1 = mix(a1, a2, t0, t2, t), b2 = mix(a2, a3, t1, t3, t);
  return mix(b1, b2, t1, t2, t);
}

float wrapAngle(float radians) {
  while (radians > platform::kPi) radians -= 2 * platform::kPi;
  while (radians < -platform::kPi) radians += 2 * platform::kPi;
  return radians;
}

}  // namespace

// ---- the line ------------------------------------------------------------------------------

void RacingLine::build(const std::vector<Vec3>& w, const Limits& limits, float step) {
  points_.clear();
  along_.clear();
  curvature_.clear();
  speed_.clear();
  waypointAlong_.clear();
  length_ = 0;
  const size_t n = w.size();
  if (n < 3) return;

  std::vector<size_t> firstSample(n);
  for (size_t i = 0; i < n; ++i) {
    Vec3 p0 = w[(i + n - 1) % n], p1 = w[i], p2 = w[(i + 1) % n], p3 = w[(i + 2) % n];
    int parts = std::max(1, static_cast<int>(std::ceil(platform::distance(p1, p2) / step)));
    firstSample[i] = points_.size();
    for (int k = 0; k < parts; ++k)
      points_.push_back(catmullRom(p0, p1, p2, p3, static_cast<float>(k) / parts));
  }
  const size_t m = points_.size();
  along_.resize(m);
  for (size_t i = 0; i < m; ++i) {
    along_[i] = length_;
    length_ += platform::distance(points_[i], points_[(i + 1) % m]);
  }
  for (size_t i : firstSample) waypointAlong_.push_back(along_[i]);

  // Over about 8 m either side, then averaged over 20 m: a single sample's wobble, or the
  // corner of a waypoint, is no bend to brake for.
  const size_t k = std::max<size_t>(1, static_cast<size_t>(std::lround(8 / step)));
  std::vector<float> raw(m);
  for (size_t i = 0; i < m; ++i) {
    Vec3 a = points_[(i + m - k) % m], b = points_[i], c = points_[(i + k) % m];
    float cross = (b.x - a.x) * (c.z - b.z) - (b.z - a.z) * (c.x - b.x);
    float sides = std::sqrt(flatLength2(b - a) * flatLength2(c - b) * flatLength2(c - a));
    // Heading +z turning to +x gives a negative cross product: that is a right-hand bend.
    raw[i] = sides > 0 ? -2 * cross / sides : 0;
  }
  const size_t h = std::max<size_t>(1, static_cast<size_t>(std::lround(10 / step)));
  curvature_.assign(m, 0);
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j <= 2 * h; ++j) curvature_[i] += raw[(i + m + j - h) % m];
    curvature_[i] /= static_cast<float>(2 * h + 1);
  }

  speed_.resize(m);
  for (size_t i = 0; i < m; ++i) {
    float bend = std::fabs(curvature_[i]);
    float v = limits.topSpeed;
    if (bend > 1e-5f)
      v = std::min({v, std::sqrt(limits.lateralGrip / bend), limits.maxYawRate / bend});
    speed_[i] = v;
  }
  // Slow down in time for what comes next; twice round so the bends after the line count.
  for (size_t j = 2 * m; j-- > 0;) {
    size_t i = j % m, next = (i + 1) % m;
    float gap = platform::distance(points_[i], points_[next]);
    speed_[i] =
        std::min(speed_[i], std::sqrt(speed_[next] * speed_[next] + 2 * limits.braking * gap));
  }
}

float RacingLine::wrap(float distance) const {
  if (length_ <= 0) return 0;
  float d = std::fmod(distance, length_);
  if (d < 0) d += length_;
  return d >= length_ ? 0 : d;
}

size_t RacingLine::sampleAt(float distance) const {
  auto it = std::upper_bound(along_.begin(), along_.end(), wrap(distance));
  return it == along_.begin() ? 0 : static_cast<size_t>(it - along_.begin()) - 1;
}

Vec3 RacingLine::pointAt(float distance) const {
  if (empty()) return {};
  float d = wrap(distance);
  size_t i = sampleAt(d);
  size_t next = (i + 1) % points_.size();
  float end = next == 0 ? length_ : along_[next];
  float u = end > along_[i] ? (d - along_[i]) / (end - along_[i]) : 0;
  return platform::lerp(points_[i], points_[next], std::clamp(u, 0.0f, 1.0f));
}

float RacingLine::curvatureAt(float distance) const {
  return empty() ? 0 : curvature_[sampleAt(distance)];
}

float RacingLine::speedAt(float distance) const {
  if (empty()) return 0;
  size_t i = sampleAt(distance);
  return std::min(speed_[i], speed_[(i + 1) % speed_.size()]);
}

RacingLine::Nearest RacingLine::nearest(Vec3 p, size_t from, size_t behind, size_t ahead) const {
  Nearest best;
  if (empty()) return best;
  const size_t m = points_.size();
  const bool all = behind + ahead + 1 >= m;
  const size_t first = all ? 0 : (from + m - behind) % m;
  const size_t count = all ? m : behind + ahead + 1;
  float bestSq = -1;
  for (size_t c = 0; c < count; ++c) {
    size_t i = (first + c) % m, next = (i + 1) % m;
    Vec3 a = points_[i], ab = points_[next] - a;
    float len2 = platform::dot(ab, ab);
    float u = len2 > 0 ? std::clamp(platform::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
    Vec3 q = a + ab * u;
    float sq = platform::dot(p - q, p - q);
    if (bestSq < 0 || sq < bestSq) {
      bestSq = sq;
      best.sample = i;
      best.distance = wrap(along_[i] + u * std::sqrt(len2));
    }
  }
  best.offset = std::sqrt(bestSq);
  return best;
}

size_t RacingLine::waypointBefore(float distance) const {
  if (waypointAlong_.empty()) return 0;
  auto it = std::upper_bound(waypointAlong_.begin(), waypointAlong_.end(), wrap(distance));
  return it == waypointAlong_.begin() ? 0 : static_cast<size_t>(it - waypointAlong_.begin()) - 1;
}

// ---- the rider -----------------------------------------------------------------------------

void Autopilot::reflect(platform::TypeBuilder<Autopilot>& t) {
  using A = Autopilot;
  t.field("pace", &A::pace)
      .field("lateralGrip", &A::lateralGrip)
      .field("braking", &A::braking)
      .field("maxYawRate", &A::maxYawRate)
      .field("lookAheadTime", &A::lookAheadTime)
      .field("minLookAhead", &A::minLookAhead)
      .field("steerGain", &A::steerGain)
      .field("waypoint", &A::waypoint)
      .field("travelled", &A::travelled)
      .field("offset", &A::offset)
      .field("targetSpeed", &A::targetSpeed)
      .field("stuckTime", &A::stuckTime)
      .field("reverseTime", &A::reverseTime);
}

bool Autopilot::resolve() {
  platform::World& world = gameObject().world();
  if (!camera_.get())
    if (platform::GameObject* o = world.findPath("/Main Camera"))
      camera_ = o->getComponent<BikeCamera>();
  WaypointContainer* track = track_.get();
  if (!track || !track->gameObject().activeInHierarchy()) {
    track = world.findObjectOfType<WaypointContainer>();
    track_ = track;
    placed_ = false;
    line_ = {};
    if (track) {
      RacingLine::Limits limits;
      limits.lateralGrip = lateralGrip;
      limits.braking = braking;
      limits.maxYawRate = maxYawRate;
      line_.build(track->waypoints, limits);
    }
  }
  return camera_.get() && !line_.empty();
}

void Autopilot::follow(Vec3 position) {
  RacingLine::Nearest n;
  bool lost = !placed_;
  if (!lost) {
    // A short window round the last place, so a part of the lap that runs close by is not taken.
    n = line_.nearest(position, cursor_, 8, 40);
    lost = n.offset > kLostOffset;
  }
  if (lost) n = line_.nearest(position, 0, line_.size(), line_.size());
  float ahead = line_.wrap(n.distance - lineDistance_);
  if (ahead > line_.length() / 2) ahead -= line_.length();
  if (!placed_ || lost || ahead > 0) {
    if (placed_ && ahead > 0) travelled += ahead;
    cursor_ = n.sample;
    lineDistance_ = n.distance;
    placed_ = true;
  }
  offset = n.offset;
  waypoint = static_cast<int>(line_.waypointBefore(lineDistance_));
}

void Autopilot::send(BikeCamera& camera, float throttle, float steer) {
  BikeControl* bike = camera.bikeScript.get();
  if (!bike) return;
  const float fwd = std::max(throttle, 0.0f), back = std::min(throttle, 0.0f);
  // Only changes: pressing the throttle also touches the saved settings.
  if (bike->accelFwd != fwd) camera.BikeAccelForward(fwd);
  if (bike->accelBack != back) camera.BikeAccelBack(back);
  if (bike->steerAmount != steer) camera.BikeSteer(steer);
  if (bike->brake) camera.BikeHandBrake(false);
}

void Autopilot::release(BikeCamera& camera) {
  throttle_ = 0;
  send(camera, 0, 0);
}

void Autopilot::onFrame() {
  if (!resolve()) return;
  BikeCamera& camera = *camera_.get();
  platform::GameObject* bikeObject = camera.target.get();
  BikeControl* bike = bikeObject ? bikeObject->getComponent<BikeControl>() : nullptr;
  if (!bike) return;
  const float dt = platform::gameTime().deltaTime();
  const platform::Transform& t = bikeObject->transform();
  const Vec3 position = t.position();
  follow(position);

  if (pace <= 0 || bike->crash) {
    release(camera);
    stuckTime = reverseTime = targetSpeed = 0;
    return;
  }

  const Vec3 forward = t.forward();
  float v = bike->speed / kSpeedUnit;
  if (platform::Rigidbody* body = bikeObject->getComponent<platform::Rigidbody>())
    v = platform::dot(body->velocity(), forward);

  const float look = std::max(minLookAhead, lookAheadTime * std::fabs(v));
  const Vec3 aim = line_.pointAt(lineDistance_ + look) - position;
  const float error = wrapAngle(std::atan2(aim.x, aim.z) - std::atan2(forward.x, forward.z));
  const float steer = std::clamp(steerGain * error, -1.0f, 1.0f);

  float want = std::min(pace, 1.0f) * line_.speedAt(lineDistance_ + kReaction * std::fabs(v));
  // Pointing well away from the line (a slide, or a fresh start facing the wrong way): turn
  // back onto it before speeding up, but without the brakes, which would only slide it more.
  const bool astray = std::fabs(error) > kAstray;
  if (astray) want = std::min(want, kAstraySpeed);
  targetSpeed = want * kSpeedUnit;

  if (reverseTime > 0) {
    reverseTime = std::max(0.0f, reverseTime - dt);
    send(camera, -1, reverseSteer_);
    return;
  }
  // Before the start and after the finish the bike ignores its controls.
  const bool riding = bike->activeControl;
  stuckTime = riding && bike->speed < kStuckSpeed ? stuckTime + dt : 0;
  // Slow with the nose well up is the front wheel climbing a barrier: back off before it
  // stands the bike on its tail.
  const bool rearing = riding && bike->speed < kRearingSpeed && forward.y > kRearingPitch;
  if (stuckTime > kStuckSeconds || rearing) {
    // Backing out with the wheel turned the other way swings the nose towards the line.
    stuckTime = 0;
    reverseTime = kReverseSeconds;
    reverseSteer_ = -steer;
    throttle_ = 0;
    send(camera, -1, reverseSteer_);
    return;
  }

  const float over = v - want;
  float throttle;
  if (astray)
    // Just the wheel speed it needs: full throttle against a barrier rears the bike up it.
    throttle = over > 0 ? kRoll : want / kFullThrottleSpeed;
  else if (over > 3)
    throttle = -1;
  else if (over > 0.5f)
    throttle = 0;  // off the throttle the wheels drag at over a third of the brakes' torque
  else
    throttle = std::clamp(want / kFullThrottleSpeed - 0.25f * over, kRoll, 1.0f);
  // Opening up gently: a sudden full motor spins the rear wheel loose in a bend.
  if (throttle > 0) throttle = std::min(throttle, std::max(throttle_, 0.0f) + kThrottleRise * dt);
  throttle_ = throttle;
  send(camera, throttle, steer);
}

}  // namespace sim
