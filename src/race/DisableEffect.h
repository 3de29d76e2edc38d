#pragma once
// The respawn overlay shown while a fallen player is down: puts the bike back on the track at the
// last respawn pose, fades out, then hides itself and gives the wrong-way sign back.

#include "platform/core/component.h"

namespace platform {
class Animator;
class Image;
}  // namespace platform

class DisableEffect : public platform::Component {
  KESTROVA_COMPONENT(DisableEffect)
 public:
  static void reflect(platform::TypeBuilder<DisableEffect>& t);

  // The sequence's steps, called by name in game time.
  void Respawn();
  void Reduceopicity();
  void deactivate();
  void wrongway();

  void onCreated() override;
  void onShown() override;

 private:
  platform::Animator* animator() const;
  platform::Image* image() const;

  // The fade leaves the image transparent; each showing starts from the authored colour.
  platform::Color shownColor_ = platform::Color::white();
};
