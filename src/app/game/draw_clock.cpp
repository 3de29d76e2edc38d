/*
 * Both modules keep a pointer to this clock, so it must outlive the engine's frames.
 */
#include "app/game/draw_clock.h"

namespace game {

DrawClock::DrawClock(platform::Engine& engine) {
  engine.addModule(std::make_unique<Open>(this));
}

void DrawClock::closeAfterRenderer(platform::Engine& engine) {
  engine.addModule(std::make_unique<Close>(this));
}

}  // namespace game
