#pragma once
// A coin on the track: adds 20 to the race's extra cash when the player's bike takes it.

#include "platform/core/component.h"

class Coinspicking : public platform::Component {
  KESTROVA_COMPONENT(Coinspicking)
 public:
  static void reflect(platform::TypeBuilder<Coinspicking>& t);

  void onTriggerEnter(platform::Collider& other) override;
};
