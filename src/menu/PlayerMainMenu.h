#pragma once
// The rider shown in the menu: turns about the vertical axis to face the main camera.

#include "platform/core/component.h"

class PlayerMainMenu : public platform::Component {
  KESTROVA_COMPONENT(PlayerMainMenu)
 public:
  static void reflect(platform::TypeBuilder<PlayerMainMenu>& t) {
    t.field("lookPos", &PlayerMainMenu::lookPos);
  }
  // The last direction towards the camera, level.
  platform::Vec3 lookPos;
  void onFrame() override;
};
