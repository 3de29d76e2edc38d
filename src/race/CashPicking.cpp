/*
 * Adds a fixed sum to the race's shared total when a collider tagged as the player's enters, then
 * refreshes the shown total, plays the sound and hides the bundle.
 */
#include "race/CashPicking.h"

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

namespace {
constexpr int kCashValue = 100;
}  // namespace

void CashPicking::reflect(platform::TypeBuilder<CashPicking>&) {}

void CashPicking::onTriggerEnter(platform::Collider& other) {
  if (!other.gameObject().compareTag(tags::pcollider)) return;
  // The total is static, so it grows even without a manager to display it.
  GameManager::Extracash += kCashValue;
  if (GameManager* gm = GameManager::instance.get()) {
    if (platform::Text* text = gm->Extracashtext.get())
      text->text = std::to_string(GameManager::Extracash);
    if (platform::AudioSource* sound = gm->CashPickSound.get()) sound->play();
  }
  gameObject().setActive(false);
}
