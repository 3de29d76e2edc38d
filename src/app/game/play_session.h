#pragma once
// `kestrova` in a window: the game's frames paced by the display, the window remembered, F11
// for fullscreen, F12 for a screenshot, a lost focus pausing the race, a clean quit.

#include "app/game/game_options.h"

namespace platform {
class Engine;
}

namespace game {

// Returns the exit status; throws std::runtime_error on bad content or a window that can't open.
int play(const GameOptions& options);

// Presses the race's pause button the way a player does; false when there is none to press
// (no race, already paused, or an end panel up).
bool pauseRace(platform::Engine& engine);

}  // namespace game
