#pragma once
// An on/off switch. Its graphic (the check mark) is shown while it is on; a change fires
// onValueChanged.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/control_binding.h"
#include "platform/ui/image.h"

namespace platform {

class Toggle : public Component {
  KESTROVA_COMPONENT(Toggle)
 public:
  bool isOn = true;
  bool interactable = true;
  Handle<Image> graphic;
  std::vector<ControlBinding> onValueChanged;

  static void reflect(TypeBuilder<Toggle>& t);

  // A tap flips it.
  void click();
  // Sets the state from code; fires onValueChanged only when it changes.
  void setIsOn(bool on);

  void onCreated() override { showGraphic(); }

 private:
  void showGraphic();
};

}  // namespace platform
