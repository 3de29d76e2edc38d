#include "platform/ui/button.h"

namespace platform {

void Button::reflect(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("onPointerDown", &Button::onPointerDown)
      .field("onPointerUp", &Button::onPointerUp)
      .op("click", &Button::click)
      .op("pointerDown", &Button::pointerDown)
      .op("pointerUp", &Button::pointerUp)
      .op("tap", &Button::tap);
}

void Button::click() {
  if (live()) fireAll(onClick);
}

void Button::pointerDown() {
  if (!live() || pressed_) return;
  pressed_ = true;
  fireAll(onPointerDown);
}

void Button::pointerUp() {
  if (!pressed_) return;
  pressed_ = false;
  fireAll(onPointerUp);
}

void Button::tap() {
  pointerDown();
  pointerUp();
  click();
}

// A held control that disappears is released, so nothing stays stuck on.
void Button::onHidden() {
  pointerUp();
}

}  // namespace platform
