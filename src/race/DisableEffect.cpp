/*
 * Plays a timed respawn sequence from one showing of the overlay. onShown restores the picture,
 * hides the wrong-way sign and queues three steps by name; these move the bike, clear the picture
 * and finally hide the overlay. The bike and the sign are reached through GameManager.
 */
#include "race/DisableEffect.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "race/GameManager.h"

void DisableEffect::reflect(platform::TypeBuilder<DisableEffect>& t) {
  using D = DisableEffect;
  t.op("Respawn", &D::Respawn)
      .op("Reduceopicity", &D::Reduceopicity)
      .op("deactivate", &D::deactivate)
      .op("wrongway", &D::wrongway);
}

// The overlay's picture may sit on a child of the overlay object.
platform::Animator* DisableEffect::animator() const {
  return gameObject().getComponentInChildren<platform::Animator>(true);
}
platform::Image* DisableEffect::image() const {
  return gameObject().getComponentInChildren<platform::Image>(true);
}

void DisableEffect::onCreated() {
  // Read before a fade can clear it, so later showings can restore this colour.
  if (platform::Image* i = image()) shownColor_ = i->color;
}

void DisableEffect::onShown() {
  if (platform::Animator* a = animator()) a->setEnabled(true);
  if (platform::Image* i = image()) i->color = shownColor_;
  GameManager* gm = GameManager::instance.get();
  // The sign's image is disabled, not its object; ActivateWrongway enables the same image again.
  if (platform::GameObject* sign = gm ? gm->wrongway.get() : nullptr)
    if (auto* signImage = sign->getComponent<platform::Image>()) signImage->setEnabled(false);
  // Steps left from an earlier showing that was cut short must not run into this one.
  cancelInvoke();
  // The three delays count from the showing, not from one another, so the fade comes 0.8 s after
  // the respawn.
  invoke("Respawn", 2.2f);
  invoke("Reduceopicity", 3.0f);
  invoke("deactivate", 9.0f);
}

void DisableEffect::Respawn() {
  if (GameManager* gm = GameManager::instance.get()) gm->RespawnbikeOncenter();
}

void DisableEffect::Reduceopicity() {
  if (platform::Animator* a = animator()) a->setEnabled(false);
  if (platform::Image* i = image()) i->color = platform::Color::clear();
}

void DisableEffect::deactivate() {
  gameObject().setActive(false);
  wrongway();
}

void DisableEffect::wrongway() {
  if (GameManager* gm = GameManager::instance.get()) gm->ActivateWrongway();
}
