#include "menu/Turntable.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

void Turntable::onFrame() {
  // Real time: the bike keeps turning behind an alert that stopped game time.
  transform().rotate({0, degreesPerSecond * platform::engine().time().unscaledDeltaTime(), 0});
}
