#pragma once
// The main menu's handler. The level chosen in the menu outlives the scene change into the race.

#include "platform/core/component.h"

class UIHandlerV2 : public platform::Component {
  KESTROVA_COMPONENT(UIHandlerV2)
 public:
  // Level number L (1-based) of the race to play.
  static int lvlnumber;
  static platform::Handle<UIHandlerV2> instance;

  static void reflect(platform::TypeBuilder<UIHandlerV2>& t) {
    t.staticField("lvlnumber", &UIHandlerV2::lvlnumber);
  }
};
