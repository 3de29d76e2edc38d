#pragma once
// `kestrova --screenshot FILE --menu PANEL`: the start scene or a panel of the main menu drawn
// offscreen, on a fresh store (a scratch data folder unless --data-dir names one), after the
// scene has run for --at game seconds (default 1.5; the consent panel needs 2).

#include <string>
#include <vector>

#include "app/game/game_options.h"
#include "app/game/screenshot.h"

namespace game {

// The screens --menu takes: "start", "consent" (first run), "main-menu", "name" (the name
// prompt), "garage", "no-cash" (a bike bought with too little cash), "level-select", "loading"
// (a level chosen), "quit", "settings", "rate-us", "unlocked" (back from a race with a bike due).
const std::vector<std::string>& menuPanels();

// Throws std::runtime_error on bad content or no GL.
Capture captureMenu(const GameOptions& options);
// As above, written to options.screenshot; returns the GL errors seen ("" when none).
std::string menuScreenshot(const GameOptions& options);

}  // namespace game
