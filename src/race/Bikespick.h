#pragma once
// The one-time bike pickup: its stored flag later grants bikes in the garage.

#include "platform/core/component.h"

class Bikespick : public platform::Component {
  KESTROVA_COMPONENT(Bikespick)
 public:
  static void reflect(platform::TypeBuilder<Bikespick>& t);

  void onStarted() override;
  void onTriggerEnter(platform::Collider& other) override;
};
