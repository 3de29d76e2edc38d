#pragma once
// A pressable control. A click fires onClick; holding controls (accelerate, brake) bind
// onPointerDown and onPointerUp instead. Nothing fires while it is not interactable or hidden.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/control_binding.h"

namespace platform {

class Button : public Component {
  KESTROVA_COMPONENT(Button)
 public:
  bool interactable = true;
  std::vector<ControlBinding> onClick;
  std::vector<ControlBinding> onPointerDown;
  std::vector<ControlBinding> onPointerUp;

  static void reflect(TypeBuilder<Button>& t);

  void click();
  void pointerDown();
  void pointerUp();
  bool pressed() const { return pressed_; }
  // Down, up, click: what a tap does.
  void tap();

  void onHidden() override;

 private:
  bool live() const { return interactable && isActiveAndEnabled(); }
  bool pressed_ = false;
};

}  // namespace platform
