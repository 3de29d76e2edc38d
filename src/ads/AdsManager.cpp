/*
 * Keeps one AdsManager registered in _instance and alive across scene loads. Registration happens
 * either on the first call to Instance() or in onCreated, whichever comes first.
 */
#include "ads/AdsManager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

platform::Handle<AdsManager> AdsManager::_instance;
bool AdsManager::BannerAtLeft = false;

void AdsManager::reflect(platform::TypeBuilder<AdsManager>& t) {
  using A = AdsManager;
  t.staticField("BannerAtLeft", &A::BannerAtLeft)
      .field("bannerArea", &A::bannerArea)
      .field("cpBanner", &A::cpBanner)
      .field("bannerAreaLeft", &A::bannerAreaLeft)
      .field("bannerBottomArea", &A::bannerBottomArea)
      .field("rectArea", &A::rectArea)
      .field("bannerAreaClone", &A::bannerAreaClone)
      .field("bannerAreaLeftClone", &A::bannerAreaLeftClone)
      .field("rectAreaClone", &A::rectAreaClone)
      .field("privacyPanel", &A::privacyPanel);
}

AdsManager* AdsManager::Instance() {
  if (AdsManager* a = _instance.get()) return a;
  AdsManager* found = platform::world().findObjectOfType<AdsManager>();
  if (found) found->registerThis();
  return found;
}

void AdsManager::registerThis() {
  _instance = this;
  gameObject().world().keepAcrossLoads(gameObject());
}

void AdsManager::onCreated() {
  // Instance() may have registered this object before its onCreated runs, so a filled handle alone
  // does not mark a duplicate; only a different registered instance makes this object destroy
  // itself.
  if (!_instance)
    registerThis();
  else if (_instance.get() != this)
    gameObject().world().destroy(gameObject());
}
