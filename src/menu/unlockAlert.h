#pragma once
// A bike-unlock celebration alert: closing it brings the menu's canvas and camera back.

#include "platform/core/component.h"

class unlockAlert : public platform::Component {
  KESTROVA_COMPONENT(unlockAlert)
 public:
  static void reflect(platform::TypeBuilder<unlockAlert>& t) {
    t.field("loading", &unlockAlert::loading).op("CloseAlert", &unlockAlert::CloseAlert);
  }
  // Shown when the alert closes (a loading overlay, say).
  platform::Handle<platform::GameObject> loading;
  void CloseAlert();
};
