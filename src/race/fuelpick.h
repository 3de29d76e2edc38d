#pragma once
// A fuel can on the track: fills the tank when the player's bike takes it.

#include "platform/core/component.h"

class fuelpick : public platform::Component {
  KESTROVA_COMPONENT(fuelpick)
 public:
  static void reflect(platform::TypeBuilder<fuelpick>& t);

  void onTriggerEnter(platform::Collider& other) override;
};
