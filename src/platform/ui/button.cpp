/*
 * Turns pointer events into bound calls and a tint. pressed_ lets a release fire only after a
 * press, while live() decides whether a press or click may start.
 */
#include "platform/ui/button.h"

namespace platform {

void Button::reflect(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("onPointerDown", &Button::onPointerDown)
      .field("onPointerUp", &Button::onPointerUp)
      .field("normalColor", &Button::normalColor)
      .field("highlightedColor", &Button::highlightedColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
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
  // Tests pressed_ rather than live(): a button disabled or hidden while held must still send its
  // release.
  if (!pressed_) return;
  pressed_ = false;
  fireAll(onPointerUp);
}

Color Button::stateColor(bool hovered) const {
  if (!interactable) return disabledColor;
  if (pressed_) return pressedColor;
  return hovered ? highlightedColor : normalColor;
}

void Button::tap() {
  pointerDown();
  pointerUp();
  // click() tests live() again, so a binding that disables the button on down or up also stops the
  // click.
  click();
}

// A held control that disappears is released, so nothing stays stuck on.
void Button::onHidden() {
  pointerUp();
}

}  // namespace platform
