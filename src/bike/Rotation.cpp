/*
 * Turns by elapsed time, whatever the frame rate: -5 degrees in 0.02 s.
 */
#include "bike/Rotation.h"

#include "platform/core/engine.h"

void Rotation::onFrame() {
  transform().rotate({0, 0, -250.0f * platform::gameTime().deltaTime()});
}
