/*
 * Flips a switch on a live click or sets it from code; both go through setIsOn, which shows or
 * hides the graphic before the bindings fire. Writing isOn directly does neither.
 */
#include "platform/ui/toggle.h"

namespace platform {

void Toggle::reflect(TypeBuilder<Toggle>& t) {
  t.field("isOn", &Toggle::isOn)
      .field("interactable", &Toggle::interactable)
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .op("click", &Toggle::click)
      .op("setIsOn", &Toggle::setIsOn);
}

void Toggle::click() {
  if (interactable && isActiveAndEnabled()) setIsOn(!isOn);
}

void Toggle::setIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  showGraphic();
  fireAll(onValueChanged);
}

void Toggle::showGraphic() {
  if (Image* g = graphic.get()) g->setEnabled(isOn);
}

}  // namespace platform
