#pragma once
// A loading overlay: 2 s of game time after it is shown it brings up the rectangle banner and
// hides itself.

#include "platform/core/component.h"

class loadalert4 : public platform::Component {
  KESTROVA_COMPONENT(loadalert4)
 public:
  static void reflect(platform::TypeBuilder<loadalert4>& t) {
    t.field("counter", &loadalert4::counter).op("closeloading", &loadalert4::closeloading);
  }
  int counter = 0;
  void onShown() override;
  void closeloading();
};
