/*
 * Walks the start sequence from the opening path to the running race. Manager shows the first
 * stages and ends by showing the start light; StartLightFunction must then be called to continue,
 * and from there two timers carry it through depthSettings to destoryit. The later stages use
 * GameManager to start the riders and SpeedAjustment to mark the race as running.
 */
#include "race/GOAnimation.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "race/GameManager.h"
#include "standings/SpeedAjustment.h"

namespace {
void show(const GOAnimation::ObjectRef& o, bool on) {
  if (platform::GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void GOAnimation::reflect(platform::TypeBuilder<GOAnimation>& t) {
  using G = GOAnimation;
  t.field("path3", &G::path3)
      .field("blink4", &G::blink4)
      .field("blink5", &G::blink5)
      .field("_raceCamera", &G::_raceCamera)
      .field("Canvas", &G::Canvas)
      .field("blinkcanvas", &G::blinkcanvas)
      .field("startLight", &G::startLight)
      .op("StartLightFunction", &G::StartLightFunction)
      .op("depthSettings", &G::depthSettings)
      .op("destoryit", &G::destoryit);
}

void GOAnimation::onStarted() {
  startRoutine(Manager());
}

platform::Routine GOAnimation::Manager() {
  show(path3, true);
  // Real time passes here even if game time is stopped or slowed.
  co_await platform::WaitRealSeconds{5.0f};
  show(blink4, true);
  co_await platform::WaitRealSeconds{0.3f};
  show(path3, false);
  show(blink4, false);
  if (platform::Camera* race = _raceCamera.get()) race->setEnabled(true);
  show(startLight, true);
}

void GOAnimation::StartLightFunction() {
  show(startLight, false);
  show(blink5, true);
  // The name must match the one registered in reflect, as must the later call to destoryit.
  invoke("depthSettings", 0.3f);
}

void GOAnimation::depthSettings() {
  show(blink5, false);
  show(Canvas, true);
  if (GameManager* gm = GameManager::instance.get()) {
    gm->activatemap();
    gm->EnableAicontrol();
  }
  if (platform::Camera* race = _raceCamera.get())
    if (auto* listener = race->gameObject().getComponent<platform::AudioListener>()) {
      // Whatever its state before, the listener ends up enabled.
      listener->setEnabled(false);
      listener->setEnabled(true);
    }
  invoke("destoryit", 10.0f);
}

void GOAnimation::destoryit() {
  SpeedAjustment::isaibikesaccelrated = true;
  platform::World& world = gameObject().world();
  if (platform::GameObject* canvas = blinkcanvas.get()) world.destroy(*canvas);
  // This comes last because the component goes with its object; the canvas is a separate object
  // and needs its own call.
  world.destroy(gameObject());
}
