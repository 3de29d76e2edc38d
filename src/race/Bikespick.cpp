/*
 * Lets the bike collect the pickup once: a touch by a collider with the right tag hides it, shows
 * the alert and effects through GameManager, and raises the stored flag from 0 to 1. At start a
 * stored 1 hides the pickup straight away.
 */
#include "race/Bikespick.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/store/settings_store.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"
#include "shared/SettingsKeys.h"

void Bikespick::reflect(platform::TypeBuilder<Bikespick>&) {}

void Bikespick::onStarted() {
  // Collected and not yet granted in the garage.
  if (platform::settings().getInt(keys::Bikes) == 1) gameObject().setActive(false);
}

void Bikespick::onTriggerEnter(platform::Collider& other) {
  if (!other.gameObject().compareTag(tags::pcollider)) return;
  gameObject().setActive(false);
  // Without a GameManager only the effects are skipped; the flag below is still stored.
  if (GameManager* gm = GameManager::instance.get()) {
    if (platform::GameObject* alert = gm->BikesunlockAlert.get()) alert->setActive(true);
    if (platform::AudioSource* sound = gm->Boostpicksound.get()) sound->play();
    if (platform::GameObject* particles = gm->CameraParticles.get()) particles->setActive(true);
  }
  // Once the garage has granted the bikes (2) the flag never goes back.
  auto& store = platform::settings();
  if (store.getInt(keys::Bikes) == 0) store.setInt(keys::Bikes, 1);
}
