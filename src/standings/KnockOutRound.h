#pragma once
// The knockout countdown: every 21 s of game time the racer in last place is eliminated, four
// times, then the elimination panel goes away.

#include "platform/core/component.h"

class KnockOutRound : public platform::Component {
  KESTROVA_COMPONENT(KnockOutRound)
 public:
  static void reflect(platform::TypeBuilder<KnockOutRound>& t);

  static float time;
  static int timeint;
  static int counter;

  void onStarted() override;
  void onFrame() override;
};
