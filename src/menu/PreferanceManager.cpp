/*
 * Clears the whole settings store, bike ownership and cash included.
 */
#include "menu/PreferanceManager.h"

#include "platform/core/engine.h"
#include "platform/store/settings_store.h"

void PreferanceManager::deletePrefs() {
  platform::settings().eraseAll();
}
