#pragma once
// The driver rig's input: the "Horizontal" and "Vertical" axes, read every frame.

#include "platform/core/component.h"

class Inputs : public platform::Component {
  KESTROVA_COMPONENT(Inputs)
 public:
  static void reflect(platform::TypeBuilder<Inputs>& t);

  float _horizontalInput = 0;
  float _verticalInput = 0;
  // Not written by the rig.
  float _brake = 0;
  float _accelerator = 0;

  void onFrame() override;
};
