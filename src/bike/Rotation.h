#pragma once
// Spins its object: −250 degrees a second about its own z axis.

#include "platform/core/component.h"

class Rotation : public platform::Component {
  KESTROVA_COMPONENT(Rotation)
 public:
  static void reflect(platform::TypeBuilder<Rotation>&) {}

  void onFrame() override;
};
