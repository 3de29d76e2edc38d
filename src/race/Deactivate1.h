#pragma once
// Hides its object 7 s of game time after it is shown.

#include "platform/core/component.h"

class Deactivate1 : public platform::Component {
  KESTROVA_COMPONENT(Deactivate1)
 public:
  static void reflect(platform::TypeBuilder<Deactivate1>& t);

  void hideit();

  void onShown() override;
};
