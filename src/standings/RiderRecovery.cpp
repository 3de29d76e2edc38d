#include "standings/RiderRecovery.h"

#include <algorithm>
#include <cmath>

#include "bike/BikeControl.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "shared/SceneNames.h"
#include "shared/WaypointContainer.h"

using platform::Vec3;

namespace {
constexpr float kProgressStep = 0.5f;  // forward moves under this are no progress
constexpr float kGroundLookEvery = 0.1f;
constexpr float kClearance = 4;     // metres from any other bike at a reset point
constexpr float kClearingStep = 6;  // metres further back along the lap per try
constexpr int kClearingTries = 6;
constexpr float kGroundSearch = 12;  // how far above the lap point the road is looked for
constexpr float kNearRoad = 25;      // metres from the lap line: a crashed bike slid on along it

float wrapped(float d, float length) {
  if (length <= 0) return d;
  while (d > length / 2) d -= length;
  while (d < -length / 2) d += length;
  return d;
}
}  // namespace

void RiderRecovery::measure(const WaypointContainer& track) {
  const auto& w = track.waypoints;
  if (starts_.size() == w.size()) return;
  starts_.clear();
  lapLength_ = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    starts_.push_back(lapLength_);
    lapLength_ += platform::distance(w[i], w[(i + 1) % w.size()]);
  }
}

RiderRecovery::LapPoint RiderRecovery::nearest(const WaypointContainer& track, Vec3 p) const {
  const auto& w = track.waypoints;
  const size_t n = w.size();
  LapPoint best;
  float bestDistance = INFINITY;
  auto consider = [&](size_t i) {
    const Vec3 a = w[i], b = w[(i + 1) % n];
    const float ux = b.x - a.x, uz = b.z - a.z, len2 = ux * ux + uz * uz;
    const float t =
        len2 > 0 ? std::clamp(((p.x - a.x) * ux + (p.z - a.z) * uz) / len2, 0.0f, 1.0f) : 0.0f;
    const float dx = a.x + ux * t - p.x, dz = a.z + uz * t - p.z, d = dx * dx + dz * dz;
    if (d < bestDistance) {
      bestDistance = d;
      best = {i, t, starts_[i] + t * std::sqrt(len2)};
    }
  };
  // A rider moves a segment or two a frame; thrown far, it is looked for everywhere.
  const size_t window = std::min<size_t>(n, 8);
  for (size_t k = 0; k < window; ++k) consider((hint_ + n - 2 + k) % n);
  // Far from them, another stretch of the lap counts only when the rider is close to it: one
  // gone off into the country keeps its place on the lap.
  if (bestDistance > 40.0f * 40.0f) {
    const LapPoint windowBest = best;
    const float windowDistance = bestDistance;
    for (size_t i = 0; i < n; ++i) consider(i);
    if (bestDistance > 15.0f * 15.0f) {
      best = windowBest;
      bestDistance = windowDistance;
    }
  }
  return best;
}

float RiderRecovery::offLine(const WaypointContainer& track, const LapPoint& at, Vec3 p) {
  const auto& w = track.waypoints;
  const Vec3 a = w[at.segment], b = w[(at.segment + 1) % w.size()];
  const Vec3 q = a + (b - a) * at.t;
  return std::hypot(q.x - p.x, q.z - p.z);
}

RiderRecovery::LapPoint RiderRecovery::backFrom(const WaypointContainer& track, LapPoint at,
                                                float metres) const {
  const auto& w = track.waypoints;
  const size_t n = w.size();
  for (size_t guard = 0; guard < n && metres > 0; ++guard) {
    const float len = platform::distance(w[at.segment], w[(at.segment + 1) % n]);
    const float here = at.t * len;
    if (metres <= here || len <= 0) {
      at.t = len > 0 ? (here - metres) / len : 0;
      metres = 0;
    } else {
      metres -= here;
      at.segment = (at.segment + n - 1) % n;
      at.t = 1;
    }
  }
  const float len = platform::distance(w[at.segment], w[(at.segment + 1) % n]);
  at.lapDistance = starts_[at.segment] + at.t * len;
  return at;
}

bool RiderRecovery::onRoad(BikeControl& bike) {
  auto& physics = platform::PhysicsWorld::of(platform::engine());
  const Vec3 from = bike.transform().position() + Vec3{0, 0.5f, 0};
  platform::RaycastHit hit;
  // Nothing below at all is no road either: the rider has left the ground.
  if (!physics.raycastIgnoring(bike.myRigidbody.get(), from, {0, -1, 0}, hit, 30.0f,
                               platform::kAllLayers, platform::TriggerPolicy::Ignore))
    return false;
  return hit.object && hit.object->compareTag(tags::street);
}

bool RiderRecovery::update(BikeControl& bike, const WaypointContainer& track, int& currentWaypoint,
                           float dt) {
  if (track.count() < 2) return false;
  measure(track);
  const Vec3 p = bike.transform().position();
  const LapPoint here = nearest(track, p);
  hint_ = here.segment;
  if (!started_) {
    started_ = true;
    lapPosition_ = here.lapDistance;
    reached_ = here;
  }
  progress_ += wrapped(here.lapDistance - lapPosition_, lapLength_);
  lapPosition_ = here.lapDistance;

  if ((sinceGroundLook_ += dt) >= kGroundLookEvery) {
    sinceGroundLook_ = 0;
    onRoad_ = onRoad(bike);
  }
  offRoad_ = onRoad_ ? 0 : offRoad_ + dt;
  if (progress_ > best_ + kProgressStep) {
    best_ = progress_;
    sinceAdvance_ = 0;
    backedOff_ = false;
    // A bike sliding on down the road after its rider fell has got that far round the lap too.
    if (onRoad_ || (bike.crash && offLine(track, here, p) < kNearRoad)) reached_ = here;
  } else {
    sinceAdvance_ += dt;
  }

  const bool crashed = bike.crash;
  const bool justUp = wasCrashed_ && !crashed;
  wasCrashed_ = crashed;
  if (crashed) {
    // Down: the rider's animation puts it back after its rest; nothing to drive meanwhile.
    backingOff_ = 0;
    return false;
  }
  const Vec3 at = track.waypoints[here.segment];
  const bool below = p.y < at.y - kBelowTrack &&
                     p.y < track.waypoints[(here.segment + 1) % track.count()].y - kBelowTrack;
  if (justUp || below || sinceAdvance_ >= kStallSeconds || offRoad_ >= kOffRoadSeconds) {
    resetOntoRoad(bike, track, currentWaypoint);
    return false;
  }

  // Backing off: reverse a little way, steering the other way, then try again.
  const float pitch = platform::mathf::deltaAngle(0, bike.transform().eulerAngles().x);
  const bool rearing = pitch < -kRearingDegrees;  // nose up
  if (backingOff_ <= 0 && !backedOff_ &&
      (rearing || (sinceAdvance_ >= kBackOffAfter && bike.speed < 5))) {
    backingOff_ = kBackOffSeconds;
    backedOff_ = true;
    backOffSteer_ = -bike.steer;
  }
  if (backingOff_ > 0) {
    backingOff_ -= dt;
    bike.accel = rearing ? 0.0f : -1.0f;
    bike.brake = false;
    bike.steer = backOffSteer_;
    return true;
  }
  return false;
}

void RiderRecovery::resetOntoRoad(BikeControl& bike, const WaypointContainer& track,
                                  int& currentWaypoint) {
  platform::Rigidbody* body = bike.myRigidbody.get();
  if (!body) return;
  const auto& w = track.waypoints;
  const size_t n = w.size();
  auto pointOf = [&](const LapPoint& q) {
    const Vec3 a = w[q.segment], b = w[(q.segment + 1) % n];
    return a + (b - a) * q.t;
  };
  // The point reached, or further back until no other bike is near it.
  const auto others = bike.gameObject().world().findObjectsOfType<BikeControl>();
  LapPoint spot = reached_;
  for (int tries = 0; tries < kClearingTries; ++tries) {
    const Vec3 c = pointOf(spot);
    const bool clear = std::none_of(others.begin(), others.end(), [&](const BikeControl* o) {
      if (o == &bike) return false;
      const Vec3 q = o->transform().position();
      return std::hypot(q.x - c.x, q.z - c.z) < kClearance;
    });
    if (clear) break;
    spot = backFrom(track, spot, kClearingStep);
  }
  Vec3 ground = pointOf(spot);
  auto& physics = platform::PhysicsWorld::of(platform::engine());
  platform::RaycastHit hit;
  if (physics.raycastIgnoring(body, ground + Vec3{0, kGroundSearch, 0}, {0, -1, 0}, hit,
                              2 * kGroundSearch, platform::kAllLayers,
                              platform::TriggerPolicy::Ignore))
    ground = hit.point;
  // Standing on its wheels: the origin sits as high over the road as the wheels reach below it.
  float reach = 0;
  for (const WheelComponent& wc : bike.wheels) {
    reach = std::max(reach, -wc.pos_y);
    if (platform::WheelCollider* c = wc.collider.get()) c->setSpin(0);
  }
  reach += bike.bikeWheels.setting.Radius;
  const Vec3 dir = w[(spot.segment + 1) % n] - w[spot.segment];
  const float heading = std::atan2(dir.x, dir.z) * 57.29578f;
  const platform::Quat facing = platform::Quat::euler(0, heading, 0);
  body->movePosition(ground + Vec3{0, reach + 0.1f, 0});
  body->moveRotation(facing);
  body->setVelocity({});
  body->setAngularVelocity({});
  currentWaypoint = static_cast<int>((spot.segment + 1) % n);

  progress_ += wrapped(spot.lapDistance - lapPosition_, lapLength_);
  lapPosition_ = spot.lapDistance;
  hint_ = spot.segment;
  best_ = progress_;
  reached_ = spot;
  sinceAdvance_ = 0;
  offRoad_ = 0;
  onRoad_ = true;
  backingOff_ = 0;
  backedOff_ = false;
  ++resets_;
}
