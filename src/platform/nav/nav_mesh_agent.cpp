#include "platform/nav/nav_mesh_agent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh.h"

namespace platform {

namespace {

float flatDistance(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Where along a->b (0..1 and beyond) the point projects, on the ground plane.
float flatParam(Vec3 p, Vec3 a, Vec3 b) {
  const float ux = b.x - a.x, uz = b.z - a.z;
  const float len2 = ux * ux + uz * uz;
  if (len2 < 1e-8f) return 1;
  return ((p.x - a.x) * ux + (p.z - a.z) * uz) / len2;
}

}  // namespace

void NavMeshAgent::reflect(TypeBuilder<NavMeshAgent>& t) {
  t.field("speed", &NavMeshAgent::speed)
      .field("angularSpeed", &NavMeshAgent::angularSpeed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("radius", &NavMeshAgent::radius)
      .field("height", &NavMeshAgent::height)
      .field("avoidancePriority", &NavMeshAgent::avoidancePriority)
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .field("avoidOthers", &NavMeshAgent::avoidOthers)
      .property("destination", &NavMeshAgent::destination, &NavMeshAgent::setDestination)
      .op("resetPath", &NavMeshAgent::resetPath);
}

NavMesh* NavMeshAgent::nav() const {
  Engine* e = Engine::currentOrNull();
  return e ? e->module<NavMesh>() : nullptr;
}

void NavMeshAgent::setDestination(Vec3 d) {
  // Drivers set the same destination every frame; only a new one is worth a new path.
  if (hasDestination_ && (d - destination_).sqrMagnitude() < 1e-6f) return;
  destination_ = d;
  hasDestination_ = true;
  dirty_ = true;
  if (isActiveAndEnabled()) update();
}

void NavMeshAgent::resetPath() {
  hasDestination_ = false;
  dirty_ = false;
  hasPath_ = false;
  corners_.clear();
  next_ = 0;
}

void NavMeshAgent::onShown() {
  dirty_ = hasDestination_;
  hasLast_ = false;
  if (NavMesh* n = nav()) n->addAgent(*this);
  update();
}

void NavMeshAgent::onHidden() {
  if (NavMesh* n = nav()) n->removeAgent(*this);
  velocity_ = desired_ = Vec3::zero();
}

void NavMeshAgent::onFrame() {
  update();
}

void NavMeshAgent::replan(NavMesh& n) {
  dirty_ = false;
  navVersion_ = n.version();
  next_ = 1;
  hasPath_ = hasDestination_ && onMesh_ && n.findPath(position_, destination_, corners_);
  if (!hasPath_) corners_.clear();
}

// Off the segment it should be on by more than a lane's worth: a crash, a shortcut, a respawn.
bool NavMeshAgent::strayed() const {
  if (!hasPath_ || next_ >= corners_.size()) return false;
  const Vec3 a = corners_[next_ - 1], b = corners_[next_];
  const float t = std::clamp(flatParam(position_, a, b), 0.0f, 1.0f);
  const Vec3 onSeg = a + (b - a) * t;
  return flatDistance(position_, onSeg) > std::max(2.0f, radius * 4);
}

void NavMeshAgent::update() {
  NavMesh* n = nav();
  const Vec3 raw = transform().position();
  // Measured once a frame, however often the agent is asked to sync.
  if (Engine* e = Engine::currentOrNull(); e && e->time().frameCount() != lastFrame_) {
    const float dt = e->time().deltaTime();
    if (hasLast_ && dt > 0) velocity_ = (raw - lastRaw_) / dt;
    if (dt > 0 || !hasLast_) lastRaw_ = raw;
    hasLast_ = true;
    lastFrame_ = e->time().frameCount();
  }
  position_ = raw;
  desired_ = Vec3::zero();
  if (!n || !n->ready()) {
    onMesh_ = false;
    hasPath_ = false;
    corners_.clear();
    return;
  }
  const bool wasOnMesh = onMesh_;
  // An object standing still (on the grid, at rest) asks the same question again: same answer.
  const float tolerance = std::max(radius, 0.5f);
  Snap& s = snap_;
  if (s.mesh != n || s.navVersion != n->version() || s.tolerance != tolerance ||
      std::memcmp(&s.raw, &raw, sizeof raw) != 0) {
    s.mesh = n;
    s.navVersion = n->version();
    s.tolerance = tolerance;
    s.raw = raw;
    s.onMesh = n->onMesh(raw, tolerance, s.snapped);
  }
  onMesh_ = s.onMesh;
  if (onMesh_) position_ = s.snapped;
  if (!hasDestination_) return;
  // Coming back onto the surface is the first chance to plan for a stranded agent.
  const bool landed = onMesh_ && !wasOnMesh && !hasPath_;
  if (dirty_ || landed || navVersion_ != n->version() || strayed()) {
    replan(*n);
  } else if (hasPath_) {
    // Passed corners drop off, so a fast object that overshoots one does not turn back for it.
    const float reach = std::max(radius, 0.5f);
    while (next_ + 1 < corners_.size() &&
           (flatDistance(position_, corners_[next_]) <= reach ||
            flatParam(position_, corners_[next_ - 1], corners_[next_]) >= 1.0f))
      ++next_;
    if (strayed()) replan(*n);
  }
  desired_ = pathVelocity();
  if (avoidOthers && desired_ != Vec3::zero()) desired_ = avoid(*n, desired_);
}

Vec3 NavMeshAgent::pathVelocity() const {
  if (!hasPath_ || remainingDistance() <= std::max(stoppingDistance, 1e-3f)) return Vec3::zero();
  return (nextCorner() - position_).normalized() * speed;
}

namespace {
// Seconds ahead a meeting counts, and the turns tried either side of the path, in degrees.
constexpr float kHorizon = 2.0f;
constexpr float kTurns[] = {0, 4, -4, 8, -8, 12, -12, 18, -18, 25, -25, 35, -35};
constexpr float kMaxTurn = 35;

// When two discs on the ground, `gap` apart and closing at `closing`, first touch; -1 never.
float timeToContact(Vec3 gap, Vec3 closing, float reach) {
  const float a = closing.x * closing.x + closing.z * closing.z;
  const float b = gap.x * closing.x + gap.z * closing.z;
  const float c = gap.x * gap.x + gap.z * gap.z - reach * reach;
  if (c <= 0) return b > 0 ? 0.0f : -1.0f;  // touching: only closing in counts
  if (a < 1e-8f || b <= 0) return -1;
  const float disc = b * b - a * c;
  if (disc < 0) return -1;
  return (b - std::sqrt(disc)) / a;
}
}  // namespace

// Samples headings around the path's and takes the one that keeps clear of the agents ahead at
// the least turn. It works in the agent's own speed over the ground: a bike's agent is carried
// along at tens of metres a second while its desired speed stays small.
Vec3 NavMeshAgent::avoid(const NavMesh& n, Vec3 preferred) const {
  const float ownSpeed =
      std::max(std::sqrt(velocity_.x * velocity_.x + velocity_.z * velocity_.z), speed);
  const Vec3 flat = Vec3{preferred.x, 0, preferred.z}.normalized();
  struct Other {
    Vec3 position, velocity;
    float reach;
  };
  Other others[16];
  size_t count = 0;
  const float range = ownSpeed * kHorizon + 4 * radius;
  for (const auto& h : n.agents()) {
    const NavMeshAgent* o = h.get();
    if (!o || o == this || !o->isActiveAndEnabled()) continue;
    if (o->avoidancePriority > avoidancePriority) continue;  // less important: not our worry
    if (flatDistance(o->position_, position_) > range || count == std::size(others)) continue;
    others[count++] = {o->position_, o->velocity_, radius + o->radius};
  }
  if (count == 0) return preferred;

  // Costs first; the surface is asked only about the cheapest headings, best first.
  constexpr size_t kCount = std::size(kTurns);
  float cost[kCount];
  Vec3 dirs[kCount];
  // The turns never change: made once.
  static const auto kTurnRotations = [] {
    std::array<Quat, kCount> q;
    for (size_t k = 0; k < kCount; ++k) q[k] = Quat::angleAxis(kTurns[k], Vec3::up());
    return q;
  }();
  for (size_t k = 0; k < kCount; ++k) {
    dirs[k] = kTurnRotations[k] * flat;
    cost[k] = std::fabs(kTurns[k]) / kMaxTurn;
    const Vec3 mine = dirs[k] * ownSpeed;
    for (size_t i = 0; i < count; ++i) {
      const float t =
          timeToContact(others[i].position - position_, mine - others[i].velocity, others[i].reach);
      if (t >= 0 && t < kHorizon) cost[k] += 4 * (kHorizon - t) / kHorizon;
    }
  }
  size_t order[kCount];
  for (size_t k = 0; k < kCount; ++k) order[k] = k;
  std::stable_sort(order, order + kCount, [&](size_t a, size_t b) { return cost[a] < cost[b]; });
  Vec3 best = flat;
  for (size_t k : order) {
    // Headings off the surface a couple of metres on are no way out; straight on always is.
    if (kTurns[k] != 0 && !n.onMesh(position_ + dirs[k] * (2 * radius + 1), 0.25f)) continue;
    best = dirs[k];
    break;
  }
  return best * preferred.magnitude();
}

Vec3 NavMeshAgent::nextCorner() const {
  return hasPath_ && next_ < corners_.size() ? corners_[next_] : position_;
}

std::vector<Vec3> NavMeshAgent::pathCorners() const {
  if (!hasPath_) return {};
  return {corners_.begin() + static_cast<std::ptrdiff_t>(next_), corners_.end()};
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath_ || next_ >= corners_.size()) return 0;
  float d = (corners_[next_] - position_).magnitude();
  for (size_t i = next_ + 1; i < corners_.size(); ++i)
    d += (corners_[i] - corners_[i - 1]).magnitude();
  return d;
}

}  // namespace platform
