/*
 * Feeds the scene targets to the animator during its IK callback. The animator is looked up once
 * at start, and each callback then sets the weights first and the target poses after them, so
 * moving a target object moves the limb with it.
 */
#include "bike/IKController.h"

#include <utility>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"

using platform::AvatarIKGoal;

void IKController::reflect(platform::TypeBuilder<IKController>& t) {
  using I = IKController;
  t.field("_animatorComponent", &I::_animatorComponent)
      .field("_enableIK", &I::_enableIK)
      .field("_leftHandTarget", &I::_leftHandTarget)
      .field("_rightHandTarget", &I::_rightHandTarget)
      .field("_leftLegTarget", &I::_leftLegTarget)
      .field("_rightLegTarget", &I::_rightLegTarget)
      .field("_headTarget", &I::_headTarget);
}

void IKController::onStarted() {
  // Replaces an animator set through the field with the one on this object.
  _animatorComponent = gameObject().getComponent<platform::Animator>();
}

void IKController::onAnimatorIK(int) {
  platform::Animator* a = _animatorComponent.get();
  if (!a || !_enableIK) return;
  for (AvatarIKGoal g : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand, AvatarIKGoal::LeftFoot,
                         AvatarIKGoal::RightFoot}) {
    // Full weight puts the limb wholly on its goal, and it is set for all four goals, even one
    // without a target.
    a->setIKPositionWeight(g, 1);
    a->setIKRotationWeight(g, 1);
  }
  // The head is aimed by position only, and without a target its look-at weight is not touched.
  if (const platform::GameObject* head = _headTarget.get()) {
    a->setLookAtWeight(1);
    a->setLookAtPosition(head->transform().position());
  }
  // A missing target leaves its goal where it was.
  const std::pair<AvatarIKGoal, const ObjectRef*> goals[] = {
      {AvatarIKGoal::LeftHand, &_leftHandTarget},
      {AvatarIKGoal::RightHand, &_rightHandTarget},
      {AvatarIKGoal::LeftFoot, &_leftLegTarget},
      {AvatarIKGoal::RightFoot, &_rightLegTarget}};
  for (const auto& [goal, target] : goals)
    if (const platform::GameObject* t = target->get()) {
      a->setIKPosition(goal, t->transform().position());
      a->setIKRotation(goal, t->transform().rotation());
    }
}
