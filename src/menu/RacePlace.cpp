/*
 * Fills an end panel from the race state: the place comes from the PositionManager on the player's
 * bike, the level from the menu's static lvlnumber, and the reward is added to the stored cash.
 */
#include "menu/RacePlace.h"

#include <string>

#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/SettingsKeys.h"
#include "standings/PositionManager.h"

namespace race_place {

int playerPosition() {
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* bike = gm ? gm->PlayerBike.get() : nullptr;
  auto* standings = bike ? bike->getComponent<PositionManager>() : nullptr;
  return standings ? standings->position : 0;
}

void show(platform::GameObject* places, platform::Text* stage) {
  const int p = playerPosition();
  // Place 1 is child 0. With three children, place 0 or 4 activates nothing.
  if (places && p >= 1 && static_cast<size_t>(p) <= places->transform().childCount())
    places->transform().child(static_cast<size_t>(p - 1)).gameObject().setActive(true);
  if (stage) stage->text = std::to_string(UIHandlerV2::lvlnumber);
}

void pay(platform::Text* rewardText, int amount) {
  if (rewardText) rewardText->text = std::to_string(amount) + "$";
  auto& store = platform::settings();
  // Each call adds the amount again, so call it once per reward.
  store.setInt(keys::PlayerCash, store.getInt(keys::PlayerCash) + amount);
}

}  // namespace race_place
