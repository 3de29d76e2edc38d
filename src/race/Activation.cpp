/*
 * Runs an end-of-race panel. Showing it looks up the camera and the player's bike afresh and
 * starts a timer that switches the inner panel on; while it is shown, each frame brakes and slows
 * the bike, and hiding it lets go of the brake. The same component serves both outcomes and tells
 * them apart by its object's name.
 */
#include "race/Activation.h"

#include "ads/AdsManagerNew.h"
#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"
#include "standings/PositionManager.h"

void Activation::reflect(platform::TypeBuilder<Activation>& t) {
  using A = Activation;
  // The delayed calls in onShown name "activate" and "ActivateFail" as strings, so those names
  // have to stay equal to the ones registered here.
  t.field("Notification", &A::Notification)
      .field("panel", &A::panel)
      .field("levelText", &A::levelText)
      .field("bikeCamera", &A::bikeCamera)
      .field("r", &A::r)
      .field("Yourpositonobj", &A::Yourpositonobj)
      .field("positionSprites", &A::positionSprites)
      .op("activate", &A::activate)
      .op("ActivateFail", &A::ActivateFail);
}

namespace {
void showRectBanner() {
  if (AdsManagerNew* ads = AdsManagerNew::Instance.get()) ads->ShowRectBanner();
}
}  // namespace

void Activation::onShown() {
  GameManager* gm = GameManager::instance.get();
  platform::GameObject* cam = gameObject().world().find(names::MainCamera);
  bikeCamera = cam ? cam->getComponent<BikeCamera>() : nullptr;
  platform::GameObject* bike = gm ? gm->PlayerBike.get() : nullptr;
  r = bike ? platform::Handle<platform::Rigidbody>(bike->getComponent<platform::Rigidbody>())
           : nullptr;
  // The failure panel stops here: it sets neither a place picture nor a level text, and waits 0.5
  // seconds instead of 4.
  if (gameObject().name() == names::levelfailpanel) {
    invoke("ActivateFail", 0.5f);
    return;
  }
  auto* standings = bike ? bike->getComponent<PositionManager>() : nullptr;
  const int p = standings ? standings->position : 0;
  // Place 1 shows entry 0. Without standings p is 0, and for that or a place beyond the list the
  // image keeps the sprite it has.
  if (platform::Image* image = Yourpositonobj.get();
      image && p >= 1 && static_cast<size_t>(p) <= positionSprites.size())
    image->sprite = positionSprites[static_cast<size_t>(p - 1)];
  if (platform::Text* text = levelText.get())
    text->text = "LEVEL " + std::to_string(GameManager::lvlnumber);
  invoke("activate", 4.0f);
}

void Activation::onFrame() {
  if (BikeCamera* cam = bikeCamera.get())
    if (BikeControl* bike = cam->bikeScript.get()) bike->brake = true;
  // The factor applies per frame and compounds: after 60 frames about 5 percent of the speed is
  // left (0.95^60 is roughly 0.046).
  if (platform::Rigidbody* body = r.get()) body->setVelocity(body->velocity() * 0.95f);
}

void Activation::onHidden() {
  if (BikeCamera* cam = bikeCamera.get())
    if (BikeControl* bike = cam->bikeScript.get()) bike->brake = false;
}

void Activation::activate() {
  if (platform::GameObject* o = Notification.get()) o->setActive(false);
  if (platform::GameObject* o = panel.get()) o->setActive(true);
  showRectBanner();
}

void Activation::ActivateFail() {
  if (platform::GameObject* o = panel.get()) o->setActive(true);
  showRectBanner();
}
