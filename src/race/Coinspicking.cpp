/*
 * Adds a fixed sum to the race's shared total when a collider tagged as the player's enters, then
 * refreshes the shown total, plays the sound and hides the coin.
 */
#include "race/Coinspicking.h"

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

namespace {
constexpr int kCoinValue = 20;
}  // namespace

void Coinspicking::reflect(platform::TypeBuilder<Coinspicking>&) {}

void Coinspicking::onTriggerEnter(platform::Collider& other) {
  if (!other.gameObject().compareTag(tags::pcollider)) return;
  // Shares its total with CashPicking: one bundle and two coins make 140.
  GameManager::Extracash += kCoinValue;
  if (GameManager* gm = GameManager::instance.get()) {
    if (platform::Text* text = gm->Extracashtext.get())
      text->text = std::to_string(GameManager::Extracash);
    if (platform::AudioSource* sound = gm->Coinspicksound.get()) sound->play();
  }
  gameObject().setActive(false);
}
