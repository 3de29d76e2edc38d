#pragma once
// Position, rotation and scale of a GameObject relative to its parent, with the world-space
// conversions game code uses. The world position and rotation are remembered once worked out,
// and worked out again (the same way, so to the same bits) after any write on the way to the
// root or any change of parent anywhere.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class GameObject;
class Transform;

// Mirrors some transforms elsewhere (the physics world) and hears when one of them moves, so
// that it looks only at those instead of at everything on each write.
class TransformWatcher {
 public:
  // `t` or one of its ancestors was written. Told once until `t.clearMoved()`.
  virtual void transformMoved(Transform& t) = 0;
  // `t` or one of its ancestors took a new parent (told every time).
  virtual void transformReparented(Transform& t) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    bump();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    bump();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    bump();
  }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  Vec3 lossyScale() const;
  // One write.
  void setPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
  Vec3 transformVector(Vec3 local) const;
  Vec3 inverseTransformVector(Vec3 world) const;

  void translate(Vec3 delta, bool worldSpace = false);
  void rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void lookAt(Vec3 target, Vec3 up = Vec3::up());

  Transform* parent() const { return parent_; }
  Transform& root();
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void setParent(Transform* parent, bool worldPositionStays = true);
  bool isChildOf(const Transform& other) const;
  size_t childCount() const { return children_.size(); }
  Transform& child(size_t index) const { return *children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  // Relative path "a/b/c" under this transform, inactive children included.
  Transform* find(std::string_view path) const;

  // Bumped by every local write; the physics layer uses it to notice teleports.
  unsigned version() const { return version_; }
  // The sum of the versions from here up to the root: any write on the way changes it.
  uint64_t chainVersion() const;
  // Changed by every change of any transform's parent: remembered world poses are then stale.
  static uint64_t structureEpoch() { return structureEpoch_; }
  static void structureChanged() { ++structureEpoch_; }

  // Counted: every watch needs its unwatch, and all of one transform's come from one watcher,
  // which clears the moves it was told all together (a transform told already tells nothing
  // below it again). Writes to transforms with no watched one at or below them cost nothing
  // more.
  void watch(TransformWatcher& watcher);
  void unwatch();
  bool watched() const { return watches_ > 0; }
  // The watches on this transform and on everything below it.
  unsigned watchesHereAndBelow() const { return watchedBelow_; }
  // As setPositionAndRotation, telling no watcher: for a watcher writing back what it mirrors,
  // when nothing else it watches lies below.
  void setPositionAndRotationUntold(Vec3 p, Quat q);
  // Whether the watcher was told of a move it has not cleared yet.
  bool moved() const { return moved_; }
  void clearMoved() { moved_ = false; }

 private:
  friend class World;
  GameObject& owner_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  unsigned version_ = 0;
  TransformWatcher* watcher_ = nullptr;
  unsigned watches_ = 0;
  unsigned watchedBelow_ = 0;  // watches on this transform and its descendants
  bool moved_ = false;
  // The world pose as last worked out, valid while the epoch and the versions on the way up are
  // those it was worked out with (the sum of versions grows with every write on the way).
  struct Remembered {
    uint64_t epoch = 0;  // 0: never worked out
    uint64_t versions = 0;
  };
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Remembered positionAt_, rotationAt_;
  static inline uint64_t structureEpoch_ = 1;
  void bump() {
    ++version_;
    if (watchedBelow_ > 0) tellMoved(false);
  }
  void setLocalPose(Vec3 worldPosition, Quat worldRotation);
  void tellMoved(bool reparented);
  void addWatchedBelow(int delta);
};

}  // namespace platform
