#pragma once
// The rate-us panel: each time it opens it starts at the question with no stars filled.

#include "platform/core/component.h"

class handleRateus : public platform::Component {
  KESTROVA_COMPONENT(handleRateus)
 public:
  void onShown() override;
};
