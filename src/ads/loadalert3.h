#pragma once
// An overlay that leads into a video interstitial: the rectangle banner at once, the video
// interstitial 1 s of game time later.

#include "platform/core/component.h"

class loadalert3 : public platform::Component {
  KESTROVA_COMPONENT(loadalert3)
 public:
  static void reflect(platform::TypeBuilder<loadalert3>& t) {
    t.field("counter", &loadalert3::counter).op("showint", &loadalert3::showint);
  }
  int counter = 0;
  void onShown() override;
  void showint();
};
