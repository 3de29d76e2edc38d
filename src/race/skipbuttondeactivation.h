#pragma once
// The skip-level button hides itself in the last level, which cannot be skipped.

#include "platform/core/component.h"

class skipbuttondeactivation : public platform::Component {
  KESTROVA_COMPONENT(skipbuttondeactivation)
 public:
  static void reflect(platform::TypeBuilder<skipbuttondeactivation>&) {}
  void onShown() override;
};
