#pragma once
// Fires its bindings when a collider whose object carries `tag` enters one of this object's
// trigger volumes: scene content's way to say "when the player gets here, do this".

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/control_binding.h"

namespace platform {

class TriggerBinding : public Component {
  KESTROVA_COMPONENT(TriggerBinding)
 public:
  static void reflect(TypeBuilder<TriggerBinding>& t);

  std::string tag;  // empty: any collider
  std::vector<ControlBinding> onEnter;

  void onTriggerEnter(Collider& other) override;
};

}  // namespace platform
