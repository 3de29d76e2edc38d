#pragma once
// The first-time shortcut that starts level 1 at once; gone once any level is won or skipped.

#include "platform/core/component.h"

class PlayFirstlvl : public platform::Component {
  KESTROVA_COMPONENT(PlayFirstlvl)
 public:
  static void reflect(platform::TypeBuilder<PlayFirstlvl>& t) {
    t.op("firstlvlstartfn", &PlayFirstlvl::firstlvlstartfn);
  }
  void onShown() override;
  void firstlvlstartfn();
};
