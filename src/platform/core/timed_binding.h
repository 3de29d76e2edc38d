#pragma once
// Fires its bindings once, a set time after its object is shown: scene content's way to say
// "call this later" (a start light that goes green on its own, a caption that clears itself).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/control_binding.h"
#include "platform/core/routine.h"

namespace platform {

class TimedBinding : public Component {
  KESTROVA_COMPONENT(TimedBinding)
 public:
  static void reflect(TypeBuilder<TimedBinding>& t);

  float delay = 1.0f;     // seconds
  bool realTime = false;  // count real seconds instead of game seconds
  std::vector<ControlBinding> onElapsed;

  void onShown() override;

 private:
  Routine countDown();
  bool fired_ = false;
};

}  // namespace platform
