#pragma once
// Screenshots: the last drawn frame as a PNG, and `kestrova --screenshot`, a race ridden by
// the autopilot and drawn offscreen until the asked game time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game/game_options.h"

namespace game {

class FrontEnd;

// Reads back what was drawn last; throws std::runtime_error naming the file on failure.
void saveScreenshot(FrontEnd& frontEnd, const std::filesystem::path& file);
// A free name in `folder` such as screenshot-20261224-113005.png.
std::filesystem::path screenshotName(const std::filesystem::path& folder);

struct Capture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top
  std::string glErrors;       // "" when none were seen on the way
};

// What the front end drew last, with the GL errors seen before it and since.
Capture takeCapture(FrontEnd& frontEnd, std::string errorsSoFar);
// Writes the capture to options.screenshot; returns its GL errors.
std::string writeCapture(const GameOptions& options, const Capture& capture);

// The race drawn offscreen at options.at; throws std::runtime_error on bad content or no GL.
Capture captureRace(const GameOptions& options);
// As above, written to options.screenshot; returns the GL errors seen ("" when none).
std::string raceScreenshot(const GameOptions& options);

}  // namespace game
