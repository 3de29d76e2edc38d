/*
 * Converts between local and world space along the parent chain and keeps watchers told of moves.
 * World setters turn their value into local terms and raise the version, which makes the poses
 * remembered here and below stale. setParent also raises the structure epoch. watchedBelow_ counts
 * the watches in each branch, so tellMoved can skip branches without any; watch, unwatch and
 * setParent have to keep it right up to the root.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace platform {

namespace {
// A zero scale has no inverse, so that axis gives 0 instead of infinity or NaN.
Vec3 divide(Vec3 v, Vec3 s) {
  auto d = [](float a, float b) { return b == 0 ? 0 : a / b; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

// Scale, then rotation, then offset, then the same in the parent: with scale 2 and position
// (5,0,0), local (1,0,0) becomes (7,0,0).
Vec3 Transform::transformPoint(Vec3 local) const {
  Vec3 p = localPosition_ + localRotation_ * scale(localScale_, local);
  return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes transformPoint from the root down, so the parents come first and the steps run backwards:
// (7 - 5) / 2 gives 1 again.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  return divide(localRotation_.inverse() * (p - localPosition_), localScale_);
}

Vec3 Transform::transformVector(Vec3 local) const {
  Vec3 v = localRotation_ * scale(localScale_, local);
  return parent_ ? parent_->transformVector(v) : v;
}

Vec3 Transform::inverseTransformVector(Vec3 world) const {
  Vec3 v = parent_ ? parent_->inverseTransformVector(world) : world;
  return divide(localRotation_.inverse() * v, localScale_);
}

uint64_t Transform::chainVersion() const {
  uint64_t sum = 0;
  for (const Transform* t = this; t; t = t->parent_) sum += t->version_;
  return sum;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  const uint64_t versions = chainVersion();
  // The sum alone is not enough: trading a parent at version 4 for one at 3, plus the bump in
  // setParent, leaves it the same. The epoch catches that.
  if (positionAt_.epoch != structureEpoch_ || positionAt_.versions != versions) {
    worldPosition_ = parent_->transformPoint(localPosition_);
    positionAt_ = {structureEpoch_, versions};
  }
  return worldPosition_;
}

void Transform::setPosition(Vec3 world) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  const uint64_t versions = chainVersion();
  if (rotationAt_.epoch != structureEpoch_ || rotationAt_.versions != versions) {
    worldRotation_ = parent_->rotation() * localRotation_;
    rotationAt_ = {structureEpoch_, versions};
  }
  return worldRotation_;
}

void Transform::setRotation(Quat world) {
  setLocalRotation(parent_ ? parent_->rotation().inverse() * world : world);
}

// Writes the fields without bump, so that a whole pose counts as one write; the caller raises the
// version afterwards.
void Transform::setLocalPose(Vec3 p, Quat q) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  localRotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  setLocalPose(p, q);
  bump();
}

void Transform::setPositionAndRotationUntold(Vec3 p, Quat q) {
  setLocalPose(p, q);
  // Still raised, since the poses remembered here and below depend on it; just the watchers are
  // left out.
  ++version_;
}

Vec3 Transform::lossyScale() const {
  return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::translate(Vec3 delta, bool worldSpace) {
  setPosition(position() + (worldSpace ? delta : transformDirection(delta)));
}

void Transform::rotate(Vec3 eulerDegrees, bool worldSpace) {
  Quat q = Quat::euler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the transform's own.
  if (worldSpace)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::angleAxis(degrees, axis);
  // Half a turn about the up axis at x = 1 takes x = 3 to 1 + (-2) = -1.
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 up) {
  Vec3 dir = target - position();
  // Closer than 1e-6 the target gives no usable direction, so the rotation stays.
  if (dir.sqrMagnitude() < 1e-12f) return;
  setRotation(Quat::lookRotation(dir, up));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the links change, while they still go through the old parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  // The old ancestors lose this branch's watches and the new ones gain them; its own count stays.
  const int watched = static_cast<int>(watchedBelow_);
  if (parent_) {
    parent_->addWatchedBelow(-watched);
    std::erase(parent_->children_, this);
  }
  parent_ = parent;
  structureChanged();
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->addWatchedBelow(watched);
  }
  if (watchedBelow_ > 0) tellMoved(true);
  if (worldPositionStays) {
    setPosition(worldPos);
    setRotation(worldRot);
    setLocalScale(parent_ ? divide(worldScale, parent_->lossyScale()) : worldScale);
  }
  // Needed when the local values are kept, as nothing above has raised the version then.
  bump();
  owner_.world().onParentChanged(owner_);
}

void Transform::watch(TransformWatcher& watcher) {
  watcher_ = &watcher;
  ++watches_;
  addWatchedBelow(1);
  // Told as moved, like everything watched below a moved transform (which tellMoved relies on).
  if (!moved_) {
    moved_ = true;
    watcher.transformMoved(*this);
  }
}

void Transform::unwatch() {
  if (watches_ == 0) return;
  --watches_;
  addWatchedBelow(-1);
  if (watches_ == 0) {
    watcher_ = nullptr;
    moved_ = false;
  }
}

void Transform::addWatchedBelow(int delta) {
  for (Transform* t = this; t; t = t->parent_)
    t->watchedBelow_ = static_cast<unsigned>(static_cast<int>(t->watchedBelow_) + delta);
}

// Down the branches that hold a watched transform only, and not below one told already: its
// watched descendants were told with it.
void Transform::tellMoved(bool reparented) {
  if (watches_ > 0) {
    if (reparented) watcher_->transformReparented(*this);
    // A plain move stops at a transform told already; a change of parent goes on, as each watched
    // one below has to hear of it.
    if (moved_ && !reparented) return;
    if (!moved_) {
      moved_ = true;
      watcher_->transformMoved(*this);
    }
  }
  for (Transform* c : children_)
    if (c->watchedBelow_ > 0) c->tellMoved(reparented);
}

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  std::erase(sib, this);
  // Clamped after the removal: of three children two remain, so 9 becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  owner_.world().touchLookups();  // a path finds the first child of its name
}

// Empty parts are skipped, so "a//b" equals "a/b", and an empty path gives this transform. The
// first child of a name is taken for good: if it lacks the next part, a later sibling of the same
// name is not tried.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_.name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

}  // namespace platform
