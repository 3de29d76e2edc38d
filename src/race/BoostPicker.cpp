/*
 * Gives the player's bike a timed boost. A touch sets the shared isboost flag, and while it is set
 * the frame step of a running pickup holds the bike's shift on and drains the gauge. deactivateit,
 * reached by the timer or by a crash, ends the boost, refills the gauge, shows the next pickup and
 * schedules this one's removal. The flag, the instance handle and the gauge's frame stamp are
 * static, so all pickups work on the same state, and the last one to start is the instance.
 */
#include "race/BoostPicker.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/ui/slider.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

bool BoostPicker::isboost = false;
platform::Handle<BoostPicker> BoostPicker::instance;
uint64_t BoostPicker::gaugeFrame_ = 0;
bool BoostPicker::gaugeFrameValid_ = false;

namespace {
// Both the length of the boost and the gauge's refill value: losing one unit per second, a gauge
// at 6 runs empty as the timer ends.
constexpr float kBoostSeconds = 6;
constexpr float kRemoveAfterSeconds = 3;

void show(const GameManager::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.get()) g->setActive(on);
}
void play(const GameManager::Sound& s) {
  if (platform::AudioSource* a = s.get()) a->play();
}
}  // namespace

void BoostPicker::reflect(platform::TypeBuilder<BoostPicker>& t) {
  using B = BoostPicker;
  t.staticField("isboost", &B::isboost)
      .field("bikeCamera", &B::bikeCamera)
      .field("nextBoost", &B::nextBoost)
      .op("deactivateit", &B::deactivateit)
      .op("Fillbosst", &B::Fillbosst)
      .op("hideit", &B::hideit);
}

BikeControl* BoostPicker::playerBike() const {
  BikeCamera* cam = bikeCamera.get();
  return cam ? cam->bikeScript.get() : nullptr;
}

void BoostPicker::onStarted() {
  instance = this;
  isboost = false;
  // Starts run before any frame step of this frame, so no pickup has touched the gauge yet.
  gaugeFrameValid_ = false;
  platform::GameObject* cam = platform::world().find(names::MainCamera);
  bikeCamera = cam ? cam->getComponent<BikeCamera>() : nullptr;
}

void BoostPicker::onTriggerEnter(platform::Collider& other) {
  if (!other.gameObject().compareTag(tags::pcollider)) return;
  platform::Collider* own = gameObject().getComponent<platform::Collider>();
  // Another of the bike's colliders may enter in the same physics step.
  if (own && !own->enabled()) return;
  // Only the collider and the first child are switched off. The object stays active, because its
  // frame step and delayed calls still have work to do.
  if (own) own->setEnabled(false);
  if (transform().childCount() > 0) transform().child(0).gameObject().setActive(false);

  GameManager* gm = GameManager::instance.get();
  if (gm) {
    show(gm->Boostobj, true);
    play(gm->Boostpicksound);
    gm->BoosterPicked();
  }
  isboost = true;
  if (gm) show(gm->uiboosteffect, true);
  invoke("deactivateit", kBoostSeconds);
}

void BoostPicker::onFrame() {
  BikeControl* bike = playerBike();
  if (isboost) {
    if (bike) bike->shift = true;
    GameManager* gm = GameManager::instance.get();
    platform::Slider* gauge = gm ? gm->Boostslider.get() : nullptr;
    const platform::Time& time = platform::gameTime();
    // With two pickups in frame 120 and a step of 0.02, the first takes the gauge from 3.00 to
    // 2.98 and the second finds stamp 120 and leaves it. The valid flag keeps the initial stamp 0
    // from matching a real frame 0.
    const bool drained = gaugeFrameValid_ && gaugeFrame_ == time.frameCount();
    if (gauge && gauge->value() > 0 && !drained) {
      gauge->setValue(gauge->value() - time.deltaTime());
      gaugeFrame_ = time.frameCount();
      gaugeFrameValid_ = true;
    }
  } else if (bike) {
    // Runs every frame without a boost, so a shift set elsewhere does not last while a pickup is
    // running.
    bike->shift = false;
  }
  if (isboost && bike && bike->crash) deactivateit();
}

void BoostPicker::deactivateit() {
  GameManager* gm = GameManager::instance.get();
  if (gm) show(gm->Boostobj, false);
  Fillbosst();
  isboost = false;
  if (BikeControl* bike = playerBike()) bike->shift = false;
  if (gm) show(gm->uiboosteffect, false);
  show(nextBoost, true);
  invoke("hideit", kRemoveAfterSeconds);
}

void BoostPicker::Fillbosst() {
  GameManager* gm = GameManager::instance.get();
  if (platform::Slider* gauge = gm ? gm->Boostslider.get() : nullptr)
    gauge->setValue(kBoostSeconds);
}

void BoostPicker::hideit() {
  // Removes the whole object from the world, 3 seconds after deactivateit asked for it.
  gameObject().world().destroy(gameObject());
}
