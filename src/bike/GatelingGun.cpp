/*
 * Runs the barrel from the frame update and the muzzle flash from a timed routine. The two meet in
 * `startGunFiring`, which is set while the gun is idle and cleared once the flashes have been
 * restarted.
 */
#include "bike/GatelingGun.h"

#include "platform/core/engine.h"

void GatelingGun::reflect(platform::TypeBuilder<GatelingGun>& t) {
  t.field("gunFiring", &GatelingGun::gunFiring)
      .field("startGunFiring", &GatelingGun::startGunFiring)
      .field("barrel", &GatelingGun::barrel)
      .field("flash", &GatelingGun::flash)
      .field("spinSpeed", &GatelingGun::spinSpeed)
      .field("fireSpeed", &GatelingGun::fireSpeed);
}

void GatelingGun::onCreated() {
  startRoutine(flashing());
}

platform::Routine GatelingGun::flashing() {
  if (!gunFiring) co_return;
  if (platform::GameObject* f = flash.get()) {
    f->transform().rotate({0, 0, -200});
    f->setActive(true);
  }
  co_await platform::WaitSeconds{0.05f};
  // Looked up again because the object may have gone during the wait. A round under way when
  // firing stops still hides its flash here.
  if (platform::GameObject* f = flash.get()) f->setActive(false);
  co_await platform::WaitSeconds{fireSpeed};
  // Each round starts the next, which checks `gunFiring` afresh.
  startRoutine(flashing());
}

void GatelingGun::onFrame() {
  if (!gunFiring) {
    startGunFiring = true;  // so that the flashes restart when firing resumes
    return;
  }
  if (platform::GameObject* b = barrel.get())
    b->transform().rotate({0, 0, spinSpeed * platform::gameTime().deltaTime()});
  if (startGunFiring) {
    startRoutine(flashing());
    startGunFiring = false;
  }
}
