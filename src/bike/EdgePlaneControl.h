#pragma once
// A plane crossing the sky: while `propRunning` it moves along its own z axis at `speed` m/s.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

class EdgePlaneControl : public platform::Component {
  KESTROVA_COMPONENT(EdgePlaneControl)
 public:
  static void reflect(platform::TypeBuilder<EdgePlaneControl>& t);

  bool propRunning = true;
  float speed = 40;
  platform::Handle<platform::GameObject> plane;

  void onFrame() override;
};
