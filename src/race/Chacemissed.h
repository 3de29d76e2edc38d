#pragma once
// Shows the chance-missed alert when the player rides through.

#include "platform/core/component.h"

class Chacemissed : public platform::Component {
  KESTROVA_COMPONENT(Chacemissed)
 public:
  static void reflect(platform::TypeBuilder<Chacemissed>& t);

  void onTriggerEnter(platform::Collider& other) override;
};
