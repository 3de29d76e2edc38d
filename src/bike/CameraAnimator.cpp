/*
 * Turns its own object toward the target each frame, world up as the up direction; without a
 * target the last rotation stays.
 */
#include "bike/CameraAnimator.h"

#include "platform/core/game_object.h"

void CameraAnimator::reflect(platform::TypeBuilder<CameraAnimator>& t) {
  t.field("target", &CameraAnimator::target);
}

void CameraAnimator::onFrame() {
  if (platform::GameObject* t = target.get())
    transform().lookAt(t->transform().position(), platform::Vec3::up());
}
