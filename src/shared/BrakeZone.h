#pragma once
// Marks a trigger volume on the track where riders should not go faster than targetSpeed.

#include "platform/core/component.h"

class BrakeZone : public platform::Component {
  KESTROVA_COMPONENT(BrakeZone)
 public:
  float targetSpeed = 50;

  static void reflect(platform::TypeBuilder<BrakeZone>& t) {
    t.field("targetSpeed", &BrakeZone::targetSpeed);
  }
};
