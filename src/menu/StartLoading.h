#pragma once
// The start scene: on a first run the privacy consent (game time stopped until it is accepted),
// then the interstitial and the load of the main menu. Delays count game time.

#include <string>

#include "platform/core/component.h"

class StartLoading : public platform::Component {
  KESTROVA_COMPONENT(StartLoading)
 public:
  static void reflect(platform::TypeBuilder<StartLoading>& t);

  // The consent panel with its accept button and the link to the privacy policy.
  platform::Handle<platform::GameObject> Privacypolicypanel;
  // The privacy-policy page.
  std::string privacyPolicyLink;

  void onStarted() override;

  void OpenPrivacypolicy();
  void Accept();
  void link();
  void activateit();
  void DoLoad();
};
