/*
 * Asks for the player's name until an answer is stored. Saving and closing both end in answered,
 * which stores the name, sets the flag that stops later prompts, closes the panel and hides the ad
 * banner.
 */
#include "menu/Playername.h"

#include "ads/AdsManagerNew.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/store/settings_store.h"
#include "platform/ui/input_field.h"
#include "shared/SettingsKeys.h"

namespace {
void hideRectBanner() {
  if (AdsManagerNew* ads = AdsManagerNew::Instance.get()) ads->HideRectBanner();
}
}  // namespace

void Playername::reflect(platform::TypeBuilder<Playername>& t) {
  using P = Playername;
  t.field("PlayerNameinput", &P::PlayerNameinput)
      .field("playernamepanel", &P::playernamepanel)
      .op("savePlayerName", &P::savePlayerName)
      .op("ClosePlayerName", &P::ClosePlayerName);
}

void Playername::onStarted() {
  // With an answer on record only the banner needs hiding; otherwise it is left alone until
  // answered runs.
  if (platform::settings().getInt(keys::PNENTERED) != 0) {
    hideRectBanner();
  } else if (platform::GameObject* o = playernamepanel.get()) {
    o->setActive(true);
  }
}

void Playername::answered(const std::string& name) {
  auto& store = platform::settings();
  store.setString(keys::playername, name);
  store.setInt(keys::PNENTERED, 1);
  if (platform::GameObject* o = playernamepanel.get()) o->setActive(false);
  hideRectBanner();
  platform::log::info("player name is = {}", store.getString(keys::playername));
}

void Playername::savePlayerName() {
  platform::InputField* field = PlayerNameinput.get();
  std::string name = field ? field->text() : std::string();
  // An empty text or a missing field falls back to the default, so the stored name is not empty.
  answered(name.empty() ? kDefaultName : name);
}

void Playername::ClosePlayerName() {
  answered(kDefaultName);
}
