#pragma once
// The simulated ad network's ads as things on screen, drawn by the front end like any canvas:
// a placeholder where each banner sits while it is up, and a full-screen page while an
// interstitial (its close button appears closeDelay s after it opened) or a rewarded video (a
// countdown, a skip button, the reward when the countdown ends) shows. Times are real time.
//
// The buttons stand in for the person watching: Close closes the showing ad through the
// network. Headless runs have nobody watching, so the script decides (`ad earn`, `ad close`):
// a countdown that runs out earns the reward only when playsThrough is set, which the windowed
// game does.

#include <string>

#include "platform/core/component.h"

namespace platform {
class FullScreenAd;
class Text;
}  // namespace platform

class AdScreen : public platform::Component {
  KESTROVA_COMPONENT(AdScreen)
 public:
  using ObjectRef = platform::Handle<platform::GameObject>;
  using TextRef = platform::Handle<platform::Text>;

  static void reflect(platform::TypeBuilder<AdScreen>& t);

  // A person watches the ads (the windowed game): a finished countdown earns the reward.
  static bool playsThrough;

  ObjectRef banner, rectBanner;
  ObjectRef interstitial, interstitialClose;
  ObjectRef rewarded, rewardedSkip, rewardedDone;
  TextRef rewardedCountdown;
  float closeDelay = 3;
  float videoLength = 15;

  void onFrame() override;
  // The close and skip buttons.
  void Close();

  // Whole seconds left of the video shown for `elapsed` s (0 once it has run).
  int secondsLeft(double elapsed) const;

 private:
  const platform::FullScreenAd* showing_ = nullptr;
  double openedAt_ = 0;
  bool earned_ = false;
};
