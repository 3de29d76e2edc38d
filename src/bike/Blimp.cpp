/*
 * Swaps the still and blurred propellers every frame, so a change of `engenOn` shows at the next
 * one; a missing propeller is skipped.
 */
#include "bike/Blimp.h"

#include "platform/core/engine.h"

void Blimp::reflect(platform::TypeBuilder<Blimp>& t) {
  t.field("prop1", &Blimp::prop1)
      .field("prop2", &Blimp::prop2)
      .field("prop1Blured", &Blimp::prop1Blured)
      .field("prop2Blured", &Blimp::prop2Blured)
      .field("engenOn", &Blimp::engenOn);
}

void Blimp::onFrame() {
  // Scaled by the frame time: 20 degrees in a frame of 0.02 s.
  const float turn = 1000.0f * platform::gameTime().deltaTime();
  for (auto* still : {prop1.get(), prop2.get()})
    if (still) still->setActive(!engenOn);
  for (auto* blurred : {prop1Blured.get(), prop2Blured.get()}) {
    if (!blurred) continue;
    blurred->setActive(engenOn);
    if (engenOn) blurred->transform().rotate({turn, 0, 0});
  }
}
