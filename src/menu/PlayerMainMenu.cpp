/*
 * Turns its object towards the main camera on each frame.
 */
#include "menu/PlayerMainMenu.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"

void PlayerMainMenu::onFrame() {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) return;
  lookPos = cam->gameObject().transform().position() - transform().position();
  lookPos.y = 0;
  // Straight above or below: no heading to take.
  if (std::fabs(lookPos.x) < 1e-6f && std::fabs(lookPos.z) < 1e-6f) return;
  // With x as the first argument, the angle is measured from +z: x = 1, z = 0 gives 90 degrees.
  const float heading = std::atan2(lookPos.x, lookPos.z) * 180.0f / 3.14159265f;
  transform().setEulerAngles({0, heading, 0});
}
