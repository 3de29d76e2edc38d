#pragma once
// Registers the menus' and the ad placements' component types (called by the game's type list).

namespace game {
void registerMenuTypes();
}
