#pragma once
// A ball joint with limits, for a ragdoll's hips, shoulders, spine and neck: the bodies share the
// anchor, the axis may swing away from its rest direction by up to `swingLimit1` degrees about
// `swingAxis` (local, made square to the axis) and `swingLimit2` about the direction square to
// both (an elliptic cone), and this body may twist about the axis by up to `twistLimit` degrees
// either way.

#include "platform/physics/joint.h"

namespace platform {

class ConeTwistJoint : public Joint {
  KESTROVA_COMPONENT(ConeTwistJoint)
 public:
  static void reflect(TypeBuilder<ConeTwistJoint>& t);

  float swingLimit1() const { return swingLimit1_; }
  void setSwingLimit1(float degrees);
  float swingLimit2() const { return swingLimit2_; }
  void setSwingLimit2(float degrees);
  float twistLimit() const { return twistLimit_; }
  void setTwistLimit(float degrees);
  Vec3 swingAxis() const { return swingAxis_; }
  void setSwingAxis(Vec3 local);

  JointLimits limits() const override;

 protected:
  Vec3 crossAxis() const override { return swingAxis_; }

 private:
  Vec3 swingAxis_{0, 0, 1};
  float swingLimit1_ = 30;
  float swingLimit2_ = 30;
  float twistLimit_ = 20;
};

}  // namespace platform
