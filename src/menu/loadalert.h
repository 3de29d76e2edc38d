#pragma once
// An alert that freezes the menu: 4 s after it is shown game time stops, until it is closed.

#include "platform/core/component.h"

class loadalert : public platform::Component {
  KESTROVA_COMPONENT(loadalert)
 public:
  static void reflect(platform::TypeBuilder<loadalert>& t) {
    t.field("counter", &loadalert::counter)
        .op("activateit", &loadalert::activateit)
        .op("closealert", &loadalert::closealert);
  }
  int counter = 0;
  void onShown() override;
  void activateit();
  void closealert();
};
