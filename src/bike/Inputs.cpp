/*
 * Copies the two axes into fields that PlayerController reads; if that component runs earlier in a
 * frame, it sees the values of the frame before.
 */
#include "bike/Inputs.h"

#include "platform/input/input.h"

void Inputs::reflect(platform::TypeBuilder<Inputs>& t) {
  t.field("_horizontalInput", &Inputs::_horizontalInput)
      .field("_verticalInput", &Inputs::_verticalInput)
      .field("_brake", &Inputs::_brake)
      .field("_accelerator", &Inputs::_accelerator);
}

void Inputs::onFrame() {
  const platform::Input& input = platform::Input::of(platform::engine());
  _horizontalInput = input.getAxis("Horizontal");
  _verticalInput = input.getAxis("Vertical");
}
