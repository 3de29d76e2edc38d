#pragma once
// A progress-bar board: its object's material's "_Progress" = `progressPercent` / 100, held
// within 0..1.

#include "platform/core/component.h"

class ProgressbarExample : public platform::Component {
  KESTROVA_COMPONENT(ProgressbarExample)
 public:
  static void reflect(platform::TypeBuilder<ProgressbarExample>& t);

  float progressPercent = 100;

  void onFrame() override;
};
