#pragma once
// The driver rig's IK: pins both hands and feet to their targets and points the head at its
// target.

#include "platform/anim/animator_ik_listener.h"
#include "platform/core/component.h"

namespace platform {
class Animator;
}

class IKController : public platform::Component, public platform::AnimatorIKListener {
  KESTROVA_COMPONENT(IKController)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<IKController>& t);

  platform::Handle<platform::Animator> _animatorComponent;
  bool _enableIK = false;
  ObjectRef _leftHandTarget;
  ObjectRef _rightHandTarget;
  ObjectRef _leftLegTarget;
  ObjectRef _rightLegTarget;
  ObjectRef _headTarget;

  void onStarted() override;
  void onAnimatorIK(int layer) override;
};
