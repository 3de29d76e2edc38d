/*
 * Hides its object when stored progress is not 0, and otherwise lets its button start level 1
 * through the menu handler, if there is one.
 */
#include "menu/PlayFirstlvl.h"

#include "menu/UIHandlerV2.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "shared/SettingsKeys.h"

void PlayFirstlvl::onShown() {
  if (platform::settings().getInt(keys::levels) != 0) gameObject().setActive(false);
}

void PlayFirstlvl::firstlvlstartfn() {
  if (UIHandlerV2* menu = UIHandlerV2::instance.get()) menu->levelSelection_btn(1);
}
