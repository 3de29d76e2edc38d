/*
 * Stores its own handle in the race controller whenever the player's collider enters, replacing
 * the point stored before; other colliders are ignored.
 */
#include "race/RespawnPoint.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

void RespawnPoint::reflect(platform::TypeBuilder<RespawnPoint>&) {}

void RespawnPoint::onTriggerEnter(platform::Collider& other) {
  if (!other.compareTag(tags::pcollider)) return;
  if (GameManager* gm = GameManager::instance.get()) gm->RespawnPoint = gameObject().handle();
}
