/*
 * Keeps a ball joint's swing and twist limits and its swing axis, and reports the limits as a
 * JointLimits. Limit setters call limitsChanged, while a new axis calls frameChanged, because it
 * is what crossAxis() returns.
 */
#include "platform/physics/cone_twist_joint.h"

#include <algorithm>

namespace platform {

namespace {
// Applied on reading, not on setting: a limit set to 200 still reads back as 200, but limits()
// gives 180, and -5 becomes 0.
float span(float degrees) {
  return std::clamp(degrees, 0.0f, 180.0f);
}
}  // namespace

void ConeTwistJoint::reflect(TypeBuilder<ConeTwistJoint>& t) {
  reflectBase(t);
  t.property("swingLimit1", &ConeTwistJoint::swingLimit1, &ConeTwistJoint::setSwingLimit1)
      .property("swingLimit2", &ConeTwistJoint::swingLimit2, &ConeTwistJoint::setSwingLimit2)
      .property("twistLimit", &ConeTwistJoint::twistLimit, &ConeTwistJoint::setTwistLimit)
      .property("swingAxis", &ConeTwistJoint::swingAxis, &ConeTwistJoint::setSwingAxis);
}

void ConeTwistJoint::setSwingAxis(Vec3 local) {
  if (local == swingAxis_) return;
  swingAxis_ = local;
  frameChanged();
}

void ConeTwistJoint::setSwingLimit1(float degrees) {
  swingLimit1_ = degrees;
  limitsChanged();
}

void ConeTwistJoint::setSwingLimit2(float degrees) {
  swingLimit2_ = degrees;
  limitsChanged();
}

void ConeTwistJoint::setTwistLimit(float degrees) {
  twistLimit_ = degrees;
  limitsChanged();
}

JointLimits ConeTwistJoint::limits() const {
  JointLimits l;
  l.kind = JointLimits::Kind::ConeTwist;
  l.swing1 = span(swingLimit1_);
  l.swing2 = span(swingLimit2_);
  l.twist = span(twistLimit_);
  return l;
}

}  // namespace platform
