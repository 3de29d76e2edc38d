#pragma once
// Hides its object 3 s of game time after it is shown.

#include "platform/core/component.h"

class Deactivate : public platform::Component {
  KESTROVA_COMPONENT(Deactivate)
 public:
  static void reflect(platform::TypeBuilder<Deactivate>& t);

  void hideit();

  void onShown() override;
};
