#pragma once
// The rotating cross-promotion banners: every 2.5 s of real time (so also while the game is
// paused) a random banner is drawn; a draw equal to the banner shown changes nothing that round.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

class PromotionAdCalling : public platform::Component {
  KESTROVA_COMPONENT(PromotionAdCalling)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;

  static void reflect(platform::TypeBuilder<PromotionAdCalling>& t);

  // The banner index drawn last, and the one shown now.
  int temp = 0;
  int LastSaved = 0;
  std::vector<ObjectRef> PromotionlBanners;

  void onStarted() override;
  // Opens a promoted game's store page (bound to the banner's control).
  void CallingMethod(std::string url);
  void ButtonAdsCalling();
  // One round of the rotation after its first wait.
  void Round();

 private:
  platform::Routine Rotation();
};
