#pragma once
// Hides its object 5 s of game time after it is shown.

#include "platform/core/component.h"

class Deactivate2 : public platform::Component {
  KESTROVA_COMPONENT(Deactivate2)
 public:
  static void reflect(platform::TypeBuilder<Deactivate2>& t);

  void hideit();

  void onShown() override;
};
