/*
 * Applies the stored environment choice once, on the first frame, and flips it on request.
 */
#include "menu/CangeEnvironment.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "shared/SettingsKeys.h"

void CangeEnvironment::onFrame() {
  if (applied_) return;
  applied_ = true;
  // Any value but 1 leaves the objects as the scene set them.
  if (platform::settings().getInt(keys::Env) != 1) return;
  if (platform::GameObject* o = environment2.get()) o->setActive(true);
  if (platform::GameObject* o = environment1.get()) o->setActive(false);
}

void CangeEnvironment::Changeenvironment() {
  auto& store = platform::settings();
  // 0 becomes 1; anything else becomes 0.
  store.setInt(keys::Env, store.getInt(keys::Env) == 0 ? 1 : 0);
  platform::engine().scenes().reload();
}
