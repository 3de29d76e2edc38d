#pragma once
// The window's controls from content/controls.json: which keys, gamepad buttons and gamepad axes
// work which on-screen control, and the tilt mode. The format is in docs/controls.md.

#include <filesystem>
#include <string>

#include "platform/input/control_map.h"

namespace content {

// Throws ContentError ("controls.json:12: action \"boost\": unknown key \"shift\"") for a missing
// file, bad JSON or a bad entry. `shownName` is the name errors give the file.
platform::ControlMapConfig loadControls(const std::filesystem::path& file,
                                        const std::string& shownName);
// The game's own: controls.json in the content folder.
platform::ControlMapConfig loadControls(const std::filesystem::path& contentRoot);

}  // namespace content
