/*
 * Checks the level number whenever shown and deactivates its object at level 10.
 */
#include "race/skipbuttondeactivation.h"

#include "platform/core/game_object.h"
#include "race/GameManager.h"

void skipbuttondeactivation::onShown() {
  if (GameManager::lvlnumber == 10) gameObject().setActive(false);
}
