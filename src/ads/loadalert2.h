#pragma once
// A loading overlay: 2 s of game time after it is shown it brings up the rectangle banner and
// hides itself.

#include "platform/core/component.h"

class loadalert2 : public platform::Component {
  KESTROVA_COMPONENT(loadalert2)
 public:
  static void reflect(platform::TypeBuilder<loadalert2>& t) {
    t.field("counter", &loadalert2::counter).op("closeloading", &loadalert2::closeloading);
  }
  int counter = 0;
  void onShown() override;
  void closeloading();
};
