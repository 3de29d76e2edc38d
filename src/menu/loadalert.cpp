/*
 * Schedules the stop of game time by method name; closing sets the scale to 1.
 */
#include "menu/loadalert.h"

#include "platform/core/engine.h"

void loadalert::onShown() {
  counter = 0;
  invoke("activateit", 4.0f);
}

void loadalert::activateit() {
  platform::engine().time().setTimeScale(0);
}

void loadalert::closealert() {
  platform::engine().time().setTimeScale(1);
}
