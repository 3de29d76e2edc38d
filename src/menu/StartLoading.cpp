/*
 * Runs the start scene as delayed calls by name. With consent stored, the interstitial comes after
 * 5 seconds and the menu after 8; otherwise the panel opens after 2, and Accept stores consent and
 * starts its own 6-second wait.
 */
#include "menu/StartLoading.h"

#include "ads/AdsManagerNew.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/links.h"
#include "platform/store/settings_store.h"
#include "shared/SettingsKeys.h"

namespace {
// Scene 1 of the build list.
constexpr int kMainMenu = 1;
void showInterstitial() {
  // Without an ads manager the step is skipped and loading goes on.
  if (AdsManagerNew* ads = AdsManagerNew::Instance.get()) ads->ShowNonVideo_Interstitial();
}
}  // namespace

void StartLoading::reflect(platform::TypeBuilder<StartLoading>& t) {
  using S = StartLoading;
  t.field("Privacypolicypanel", &S::Privacypolicypanel)
      .field("privacyPolicyLink", &S::privacyPolicyLink)
      .op("OpenPrivacypolicy", &S::OpenPrivacypolicy)
      .op("Accept", &S::Accept)
      .op("link", &S::link)
      .op("activateit", &S::activateit)
      .op("DoLoad", &S::DoLoad);
}

void StartLoading::onStarted() {
  // Only 1 means accepted: any other stored value asks again rather than leaving the player on
  // the start screen for good.
  if (platform::settings().getInt(keys::accepted) == 1) {
    invoke("activateit", 5.0f);
    // Both delays count from here, so the load follows the interstitial by 3 seconds.
    invoke("DoLoad", 8.0f);
  } else {
    invoke("OpenPrivacypolicy", 2.0f);
  }
}

void StartLoading::OpenPrivacypolicy() {
  if (platform::GameObject* o = Privacypolicypanel.get()) o->setActive(true);
  platform::engine().time().setTimeScale(0);
}

void StartLoading::Accept() {
  if (platform::GameObject* o = Privacypolicypanel.get()) o->setActive(false);
  platform::settings().setInt(keys::accepted, 1);
  // Game time has to run again, or the 6 seconds before DoLoad would not pass.
  platform::engine().time().setTimeScale(1);
  showInterstitial();
  invoke("DoLoad", 6.0f);
}

void StartLoading::link() {
  platform::Links::of(platform::engine()).open(privacyPolicyLink);
}

void StartLoading::activateit() {
  showInterstitial();
}

void StartLoading::DoLoad() {
  platform::engine().scenes().loadScene(kMainMenu);
}
