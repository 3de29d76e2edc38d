#pragma once
// A rotary gun: while `gunFiring` its barrel spins (`spinSpeed` degrees a second about z) and its
// muzzle flash shows for 0.05 s every 0.05 + `fireSpeed` s, turned by −200 degrees each time.
// A flashing routine that starts while the gun is not firing ends at once; when firing resumes,
// the first frame that sees `startGunFiring` starts the flashes again.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

class GatelingGun : public platform::Component {
  KESTROVA_COMPONENT(GatelingGun)
 public:
  static void reflect(platform::TypeBuilder<GatelingGun>& t);

  bool gunFiring = false;
  bool startGunFiring = false;
  platform::Handle<platform::GameObject> barrel;
  platform::Handle<platform::GameObject> flash;
  float spinSpeed = 0;
  float fireSpeed = 0;

  void onCreated() override;
  void onFrame() override;

 private:
  platform::Routine flashing();
};
