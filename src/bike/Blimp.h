#pragma once
// An airship's propellers: with the engine on, the still propellers hide and the blurred ones
// show and spin (1000 degrees a second about their own x axis); with it off, the reverse.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

class Blimp : public platform::Component {
  KESTROVA_COMPONENT(Blimp)
 public:
  static void reflect(platform::TypeBuilder<Blimp>& t);

  platform::Handle<platform::GameObject> prop1, prop2;
  platform::Handle<platform::GameObject> prop1Blured, prop2Blured;
  bool engenOn = false;

  void onFrame() override;
};
