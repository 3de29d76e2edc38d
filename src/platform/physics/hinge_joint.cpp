/*
 * Keeps a hinge's angle limits and hands them to the joint code in a common form. Each setter
 * stores its value unchecked and then calls limitsChanged().
 */
#include "platform/physics/hinge_joint.h"

#include <algorithm>

namespace platform {

void HingeJoint::reflect(TypeBuilder<HingeJoint>& t) {
  reflectBase(t);
  t.property("useLimits", &HingeJoint::useLimits, &HingeJoint::setUseLimits)
      .property("minAngle", &HingeJoint::minAngle, &HingeJoint::setMinAngle)
      .property("maxAngle", &HingeJoint::maxAngle, &HingeJoint::setMaxAngle);
}

void HingeJoint::setUseLimits(bool use) {
  useLimits_ = use;
  limitsChanged();
}

void HingeJoint::setMinAngle(float degrees) {
  minAngle_ = degrees;
  limitsChanged();
}

void HingeJoint::setMaxAngle(float degrees) {
  maxAngle_ = degrees;
  limitsChanged();
}

JointLimits HingeJoint::limits() const {
  JointLimits l;
  l.kind = JointLimits::Kind::Hinge;
  // Limits given the wrong way round hold the hinge at the narrow gap between them.
  l.limited = useLimits_;
  // Sorted here and not in the setters, so the stored angles stay as given: minAngle 30 with
  // maxAngle -10 yields lower -10, upper 30.
  l.lower = std::min(minAngle_, maxAngle_);
  l.upper = std::max(minAngle_, maxAngle_);
  return l;
}

}  // namespace platform
