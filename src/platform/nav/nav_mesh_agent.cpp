#include "platform/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>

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
      .property("destination", &NavMeshAgent::destination, &NavMeshAgent::setDestination)
      .op("resetPath", &NavMeshAgent::resetPath);
}

NavMesh* NavMeshAgent::nav() const {
  Engine* e = Engine::currentOrNull();
  return e ? e->module<NavMesh>() : nullptr;
}

void NavMeshAgent::setDestination(Vec3 d) {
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
  update();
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
  position_ = raw;
  if (!n || !n->ready()) {
    onMesh_ = false;
    hasPath_ = false;
    corners_.clear();
    return;
  }
  const bool wasOnMesh = onMesh_;
  Vec3 snapped;
  onMesh_ = n->onMesh(raw, std::max(radius, 0.5f)) && n->nearestPoint(raw, snapped);
  if (onMesh_) position_ = snapped;
  if (!hasDestination_) return;
  // Coming back onto the surface is the first chance to plan for a stranded agent.
  const bool landed = onMesh_ && !wasOnMesh && !hasPath_;
  if (dirty_ || landed || navVersion_ != n->version() || strayed()) {
    replan(*n);
    return;
  }
  if (!hasPath_) return;
  // Passed corners drop off, so a fast object that overshoots one does not turn back for it.
  const float reach = std::max(radius, 0.5f);
  while (next_ + 1 < corners_.size() &&
         (flatDistance(position_, corners_[next_]) <= reach ||
          flatParam(position_, corners_[next_ - 1], corners_[next_]) >= 1.0f))
    ++next_;
  if (strayed()) replan(*n);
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

Vec3 NavMeshAgent::desiredVelocity() const {
  if (!hasPath_ || remainingDistance() <= std::max(stoppingDistance, 1e-3f)) return Vec3::zero();
  return (nextCorner() - position_).normalized() * speed;
}

}  // namespace platform
