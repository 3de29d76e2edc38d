#pragma once
// Holds its object's material's alpha-test threshold "_Cutoff" at `cutoff`.

#include "platform/core/component.h"

class CutoffModifier : public platform::Component {
  KESTROVA_COMPONENT(CutoffModifier)
 public:
  static void reflect(platform::TypeBuilder<CutoffModifier>& t);

  float cutoff = 0;

  void onFrame() override;
};
