/*
 * Moves the referenced plane, not its own object, by speed times frame time: 0.8 m in 0.02 s at
 * the default speed.
 */
#include "bike/EdgePlaneControl.h"

#include "platform/core/engine.h"

void EdgePlaneControl::reflect(platform::TypeBuilder<EdgePlaneControl>& t) {
  t.field("propRunning", &EdgePlaneControl::propRunning)
      .field("speed", &EdgePlaneControl::speed)
      .field("plane", &EdgePlaneControl::plane);
}

void EdgePlaneControl::onFrame() {
  if (!propRunning) return;
  if (platform::GameObject* p = plane.get())
    p->transform().translate({0, 0, speed * platform::gameTime().deltaTime()});
}
