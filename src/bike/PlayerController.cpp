/*
 * Reads the axes from the Inputs component on the same object, found once at start, and drives the
 * animator and the turning parts from them each frame. Without that component nothing is updated
 * and the last pose stays.
 */
#include "bike/PlayerController.h"

#include "bike/AnimatorHashes.h"
#include "bike/Inputs.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"

void PlayerController::reflect(platform::TypeBuilder<PlayerController>& t) {
  using P = PlayerController;
  t.field("_steeringRotationMaximumAngle", &P::_steeringRotationMaximumAngle)
      .field("_steering", &P::_steering)
      .field("_viperLeftTransform", &P::_viperLeftTransform)
      .field("_viperRightTransform", &P::_viperRightTransform)
      .field("_localPlayerAnimator", &P::_localPlayerAnimator)
      .field("_localInputs", &P::_localInputs)
      .field("_localRigidBody", &P::_localRigidBody);
}

float PlayerController::getNormalizedAngle() const {
  const Inputs* in = _localInputs.get();
  return in ? in->_horizontalInput * _steeringRotationMaximumAngle : 0.0f;
}

void PlayerController::onStarted() {
  _localInputs = gameObject().getComponent<Inputs>();
}

void PlayerController::onFrame() {
  const Inputs* in = _localInputs.get();
  if (!in) return;
  if (platform::Animator* a = _localPlayerAnimator.get()) {
    a->setFloat(AnimatorHashes::_hotizontalAnimatorInput, in->_horizontalInput);
    a->setFloat(AnimatorHashes::_verticalAnimatorInput, in->_verticalInput);
  }
  const platform::Quat turn =
      platform::Quat::euler(-in->_horizontalInput * _steeringRotationMaximumAngle, 0, 0);
  // The rotation is set, not added, so the parts return to zero with the input and any other local
  // rotation they had is replaced.
  for (const ObjectRef& part : {_steering, _viperLeftTransform, _viperRightTransform})
    if (platform::GameObject* o = part.get()) o->transform().setLocalRotation(turn);
}
