#pragma once
// Dissolves its object's material in and out: "_Cutoff" = clamp(p, 0, 1), p going back and
// forth between 0 and 1.6 at half the game time. It rises from 0 to 1 over 2 s, holds 1 for
// 2.4 s and falls back over 2 s: a cycle of 6.4 s.

#include "platform/core/component.h"

class Dissolver : public platform::Component {
  KESTROVA_COMPONENT(Dissolver)
 public:
  static void reflect(platform::TypeBuilder<Dissolver>&) {}

  // The "_Cutoff" at game time t.
  static float cutoffAt(double t);

  void onFrame() override;
};
