#pragma once
// Base of the joints that tie the Rigidbody on their object to a connected body (or, without
// one, to the world). The anchor and axis are in the object's local space; the pose the two
// bodies have when the joint is first shown is its rest pose, and limits are angles away from
// it. Connected bodies do not collide with each other unless `enableCollision` says so. A joint
// whose connected body is destroyed lets go.
//
// A joint takes part in the simulation only while both its bodies are simulated and at least one
// of them is dynamic: joints between kinematic bodies (a ragdoll while it is animated) cost
// nothing.

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"

namespace platform {

class PhysicsWorld;
namespace detail {
struct JointEntry;
struct WorldState;
}  // namespace detail

// What a joint asks of the simulation, in degrees.
struct JointLimits {
  enum class Kind { Hinge, ConeTwist };
  Kind kind = Kind::Hinge;
  // Hinge: turn about the axis, from `lower` to `upper`, when `limited`.
  bool limited = false;
  float lower = 0, upper = 0;
  // Cone-twist: swing of the axis away from its rest direction, about the two axes across it,
  // and twist about it; each a half-span either side of the rest pose.
  float swing1 = 0, swing2 = 0, twist = 0;
};

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  Handle<Rigidbody> connectedBody() const { return connectedBody_; }
  void setConnectedBody(Handle<Rigidbody> body);
  Vec3 anchor() const { return anchor_; }
  void setAnchor(Vec3 local);
  Vec3 axis() const { return axis_; }
  void setAxis(Vec3 local);
  bool enableCollision() const { return enableCollision_; }
  void setEnableCollision(bool enable);

  // Whether the joint holds its bodies in the last step's simulation.
  bool simulated() const;

  virtual JointLimits limits() const = 0;

  template <class J>
  static void reflectBase(TypeBuilder<J>& t) {
    t.template property<Handle<Rigidbody>>("connectedBody", &Joint::connectedBody,
                                           &Joint::setConnectedBody)
        .template property<Vec3>("anchor", &Joint::anchor, &Joint::setAnchor)
        .template property<Vec3>("axis", &Joint::axis, &Joint::setAxis)
        .template property<bool>("enableCollision", &Joint::enableCollision,
                                 &Joint::setEnableCollision);
  }

  void onShown() override;
  void onHidden() override;

 protected:
  // Call after a change to the limits so the simulation rebuilds the joint.
  void limitsChanged();
  // Call after a change to the frame: the rest pose is taken again.
  void frameChanged();
  // The direction across `axis` that the frame's third axis takes (local); zero for any.
  virtual Vec3 crossAxis() const { return {}; }

 private:
  friend class PhysicsWorld;
  friend struct detail::JointEntry;
  friend struct detail::WorldState;
  void takeRestPose();

  PhysicsWorld* world_ = nullptr;
  detail::JointEntry* entry_ = nullptr;
  Handle<Rigidbody> connectedBody_;
  Vec3 anchor_;
  Vec3 axis_{1, 0, 0};
  bool enableCollision_ = false;
  // The joint's frame (x along the axis) at rest, relative to each body's object (unscaled), or
  // to the world without a connected body.
  bool restTaken_ = false;
  Vec3 restPositionA_, restPositionB_;
  Quat restRotationA_, restRotationB_;
};

}  // namespace platform
