/*
 * Switches on the manager's alert object when a collider tagged as the player's enters, and does
 * nothing if the manager or the alert is absent.
 */
#include "race/Chacemissed.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

void Chacemissed::reflect(platform::TypeBuilder<Chacemissed>&) {}

void Chacemissed::onTriggerEnter(platform::Collider& other) {
  if (!other.compareTag(tags::pcollider)) return;
  GameManager* gm = GameManager::instance.get();
  if (platform::GameObject* alert = gm ? gm->Chancemissiedalert.get() : nullptr)
    alert->setActive(true);
}
