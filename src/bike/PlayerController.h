#pragma once
// The driver rig's controller: passes the input axes to the driver's animation and turns the
// steering and both wipers with the horizontal input.

#include "platform/core/component.h"

namespace platform {
class Animator;
class Rigidbody;
}  // namespace platform

class Inputs;

class PlayerController : public platform::Component {
  KESTROVA_COMPONENT(PlayerController)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<PlayerController>& t);

  float _steeringRotationMaximumAngle = 0;
  ObjectRef _steering;
  ObjectRef _viperLeftTransform;
  ObjectRef _viperRightTransform;
  platform::Handle<platform::Animator> _localPlayerAnimator;
  platform::Handle<Inputs> _localInputs;
  platform::Handle<platform::Rigidbody> _localRigidBody;  // not read

  // The steering angle in degrees for the current input.
  float getNormalizedAngle() const;

  void onStarted() override;
  void onFrame() override;
};
