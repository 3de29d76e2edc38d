#include "race/fuelpick.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "race/FuelManager.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

void fuelpick::reflect(platform::TypeBuilder<fuelpick>&) {}

void fuelpick::onTriggerEnter(platform::Collider& other) {
  if (!other.gameObject().compareTag(tags::pcollider)) return;
  // The destroy waits for the frame's end; a second collider of the bike must not take it again.
  if (gameObject().destroyPending()) return;
  gameObject().world().destroy(gameObject());
  if (FuelManager* fuel = FuelManager::instance.get()) fuel->Refuel();
  if (GameManager* gm = GameManager::instance.get())
    if (platform::AudioSource* sound = gm->fuelpicksound.get()) sound->play();
}
