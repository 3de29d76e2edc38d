/*
 * Closing happens in one call: the loading object goes on, Maincanvas and MainCamerap replace
 * ParticleCamera if the menu lives, and the alert's own object goes off last.
 */
#include "menu/unlockAlert.h"

#include "menu/UIHandlerV2.h"
#include "platform/core/game_object.h"

void unlockAlert::CloseAlert() {
  if (platform::GameObject* o = loading.get()) o->setActive(true);
  if (UIHandlerV2* menu = UIHandlerV2::instance.get()) {
    if (platform::GameObject* o = menu->Maincanvas.get()) o->setActive(true);
    if (platform::GameObject* o = menu->MainCamerap.get()) o->setActive(true);
    if (platform::GameObject* o = menu->ParticleCamera.get()) o->setActive(false);
  }
  gameObject().setActive(false);
}
