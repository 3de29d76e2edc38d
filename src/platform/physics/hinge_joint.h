#pragma once
// A hinge: the two bodies share the anchor and turn about the axis only (a knee, an elbow). With
// `useLimits` the turn from the rest pose stays within `minAngle` .. `maxAngle` degrees; positive
// is this body turning as Quat::angleAxis(angle, axis) turns it, relative to the connected body.

#include "platform/physics/joint.h"

namespace platform {

class HingeJoint : public Joint {
  KESTROVA_COMPONENT(HingeJoint)
 public:
  static void reflect(TypeBuilder<HingeJoint>& t);

  bool useLimits() const { return useLimits_; }
  void setUseLimits(bool use);
  float minAngle() const { return minAngle_; }
  void setMinAngle(float degrees);
  float maxAngle() const { return maxAngle_; }
  void setMaxAngle(float degrees);

  JointLimits limits() const override;

 private:
  bool useLimits_ = false;
  float minAngle_ = 0;
  float maxAngle_ = 0;
};

}  // namespace platform
