#pragma once
// Wipes saved progress and settings; bound to a control, no caller in the game logic.

#include "platform/core/component.h"

class PreferanceManager : public platform::Component {
  KESTROVA_COMPONENT(PreferanceManager)
 public:
  static void reflect(platform::TypeBuilder<PreferanceManager>& t) {
    t.op("deletePrefs", &PreferanceManager::deletePrefs);
  }
  void deletePrefs();
};
