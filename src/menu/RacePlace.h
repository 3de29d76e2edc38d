#pragma once
// What an end panel shows of the race just run: the player's place and the level.

#include "platform/core/handle.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace race_place {

// The player's place (1 = first), 0 when there is no race or no standings.
int playerPosition();
// Shows child p - 1 of `places` (the others keep their state) and writes L into `stage`.
void show(platform::GameObject* places, platform::Text* stage);
// Shows `amount` followed by "$" and adds it to "PlayerCash".
void pay(platform::Text* rewardText, int amount);

}  // namespace race_place
