#pragma once
// A pressable control. A click fires onClick; holding controls (accelerate, brake) bind
// onPointerDown and onPointerUp instead. Nothing fires while it is not interactable or hidden.
// The state colours tint the button's own Image (multiplied with its colour) as it is drawn.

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
  Color normalColor = Color::white();
  Color highlightedColor{0.9f, 0.95f, 1.0f, 1.0f};
  Color pressedColor{0.7f, 0.74f, 0.8f, 1.0f};
  Color disabledColor{0.62f, 0.62f, 0.62f, 0.5f};

  static void reflect(TypeBuilder<Button>& t);

  void click();
  void pointerDown();
  void pointerUp();
  bool pressed() const { return pressed_; }
  // Whether pointers and taps reach it now.
  bool live() const { return interactable && isActiveAndEnabled(); }
  // The tint it is drawn with in its current state.
  Color stateColor(bool hovered) const;
  // Down, up, click: what a tap does.
  void tap();

  void onHidden() override;

 private:
  bool pressed_ = false;
};

}  // namespace platform
