#pragma once
// A cash bundle on the track: adds 100 to the race's extra cash when the player's bike takes it.

#include "platform/core/component.h"

class CashPicking : public platform::Component {
  KESTROVA_COMPONENT(CashPicking)
 public:
  static void reflect(platform::TypeBuilder<CashPicking>& t);

  void onTriggerEnter(platform::Collider& other) override;
};
