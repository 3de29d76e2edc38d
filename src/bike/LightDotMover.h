#pragma once
// Drifts the light dots of its object's material: the "_AlphaMap" texture's offset is
// (0.5 sin(0.23123 t), 0.5 sin t), t the game time in seconds.

#include "platform/core/component.h"

class LightDotMover : public platform::Component {
  KESTROVA_COMPONENT(LightDotMover)
 public:
  static void reflect(platform::TypeBuilder<LightDotMover>&) {}

  void onFrame() override;
};
