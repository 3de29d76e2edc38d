#include "bike/RearLookAt.h"

#include "platform/core/game_object.h"

void RearLookAt::reflect(platform::TypeBuilder<RearLookAt>& t) {
  t.field("target", &RearLookAt::target).field("position", &RearLookAt::position);
}

void RearLookAt::onFrame() {
  platform::GameObject* t = target.get();
  if (!t) return;
  platform::Vec3 away = transform().localPosition() - t->transform().localPosition() + position;
  // Sitting exactly on the target leaves no direction to face; keep the last one.
  if (away.sqrMagnitude() < 1e-12f) return;
  transform().setLocalRotation(platform::Quat::lookRotation(away));
}
