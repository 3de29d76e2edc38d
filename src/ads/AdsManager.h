#pragma once
// The older ad-area holder: one registered instance kept across scene loads; a later one
// destroys its own object. Its areas are scene data the logic does not read.

#include "platform/core/component.h"

class AdsManager : public platform::Component {
  KESTROVA_COMPONENT(AdsManager)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;
  static void reflect(platform::TypeBuilder<AdsManager>& t);

  ObjectRef bannerArea, cpBanner, bannerAreaLeft, bannerBottomArea, rectArea, bannerAreaClone,
      bannerAreaLeftClone, rectAreaClone, privacyPanel;
  static platform::Handle<AdsManager> _instance;
  static bool BannerAtLeft;

  // The registered instance, or else the first one in the scene, which is then registered.
  static AdsManager* Instance();

  void onCreated() override;

 private:
  void registerThis();
};
