#pragma once
// Turns its object about the vertical axis at a steady rate (the garage's showroom floor).

#include "platform/core/component.h"

class Turntable : public platform::Component {
  KESTROVA_COMPONENT(Turntable)
 public:
  static void reflect(platform::TypeBuilder<Turntable>& t) {
    t.field("degreesPerSecond", &Turntable::degreesPerSecond);
  }
  float degreesPerSecond = 20;
  void onFrame() override;
};
