#pragma once

namespace game {
// Makes every component type, platform and game, known to content files and kestrova-sim.
void registerAllTypes();
}  // namespace game
