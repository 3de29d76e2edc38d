/*
 * Runs the race intro as a chain of delayed calls: onStarted leads to CustomAwake, then
 * moveToPosition, activateObject and setSprite repeat for views 0 to 3, and depthSettings and
 * enableGo hand over to the race. Meanwhile onFrame moves the rig and fades the overlay, steered
 * by _enable and _spriteStatus, which the chain sets. The steps share _initialIndex, so they must
 * run in this order.
 */
#include "race/IntroCameraAnimation.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "race/GameManager.h"
#include "shared/SceneNames.h"

namespace {
void show(const IntroCameraAnimation::ObjectRef& o) {
  if (platform::GameObject* g = o.get()) g->setActive(true);
}
// Gives null for an index outside the list, so a scene with fewer views or objects skips those
// steps. The pointer goes stale if the list is resized.
const IntroCameraAnimation::ObjectRef* at(const std::vector<IntroCameraAnimation::ObjectRef>& list,
                                          int index) {
  return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)]
                                                                : nullptr;
}
platform::Color lerp(platform::Color a, platform::Color b, float t) {
  return {platform::mathf::lerp(a.r, b.r, t), platform::mathf::lerp(a.g, b.g, t),
          platform::mathf::lerp(a.b, b.b, t), platform::mathf::lerp(a.a, b.a, t)};
}
}  // namespace

void IntroCameraAnimation::reflect(platform::TypeBuilder<IntroCameraAnimation>& t) {
  using I = IntroCameraAnimation;
  t.field("_localSprite", &I::_localSprite)
      .field("_spriteFadeOutTime", &I::_spriteFadeOutTime)
      .field("_spriteFadeInTime", &I::_spriteFadeInTime)
      .field("_motionSpeed", &I::_motionSpeed)
      .field("_targetObjects", &I::_targetObjects)
      .field("_fadeInColor", &I::_fadeInColor)
      .field("_fadeOutColor", &I::_fadeOutColor)
      .field("_localCam", &I::_localCam)
      .field("_spriteStatus", &I::_spriteStatus)
      .field("_camPos", &I::_camPos)
      .field("_raceCamera", &I::_raceCamera)
      .field("Canvas", &I::Canvas)
      .field("_initialIndex", &I::_initialIndex)
      .field("_parent", &I::_parent)
      .field("_enable", &I::_enable)
      .op("CustomAwake", &I::CustomAwake)
      .op("moveToPosition", &I::moveToPosition)
      .op("activateObject", &I::activateObject)
      .op("setSprite", &I::setSprite)
      .op("depthSettings", &I::depthSettings)
      .op("enableGo", &I::enableGo)
      .op("animatePosition", &I::animatePosition)
      .op("handleSpriteFadeOut", &I::handleSpriteFadeOut)
      .op("handleSpriteFadeIn", &I::handleSpriteFadeIn);
}

void IntroCameraAnimation::onStarted() {
  invoke("CustomAwake", 0.05f);
}

void IntroCameraAnimation::CustomAwake() {
  platform::gameTime().setTimeScale(kIntroTimeScale);
  // The field is also reflected, so it may already hold entries, and keeping them would shift the
  // view indexes.
  _camPos.clear();
  for (platform::GameObject* o : gameObject().world().findAllWithTag(tags::CamPos))
    _camPos.push_back(o->handle());
  platform::Transform* parent = transform().parent();
  _parent = parent ? parent->gameObject().handle() : ObjectRef();
  moveToPosition();
  _enable = true;
}

void IntroCameraAnimation::moveToPosition() {
  // The index starts at -1 by default, so the first call selects view 0. If that view is missing,
  // the rig stays put but the chain goes on, so the race still gets its hand-over.
  ++_initialIndex;
  if (const ObjectRef* view = at(_camPos, _initialIndex))
    if (platform::GameObject* from = view->get(), *rig = _parent.get(); from && rig)
      rig->transform().setPositionAndRotation(from->transform().position(),
                                              from->transform().rotation());
  invoke("activateObject", 1.2f);
  _spriteStatus = true;
}

void IntroCameraAnimation::activateObject() {
  if (const ObjectRef* o = at(_targetObjects, _initialIndex)) show(*o);
  invoke("setSprite", 2.3f);
}

void IntroCameraAnimation::setSprite() {
  _spriteStatus = false;
  // Indexes 0, 1 and 2 lead to another view, and index 3 ends the tour. A full view takes 1.2 +
  // 2.3 + 1.2 = 4.7 seconds of game time, about 2.8 real seconds at scale 1.7.
  if (_initialIndex <= 2) {
    invoke("moveToPosition", 1.2f);
  } else {
    // Must come before depthSettings, which schedules enableGo; cancelling afterwards would drop
    // that call and leave the game at intro speed.
    cancelInvoke();
    depthSettings();
  }
}

void IntroCameraAnimation::depthSettings() {
  show(Canvas);
  platform::Camera* race = _raceCamera.get();
  if (race) race->setEnabled(true);
  if (GameManager* gm = GameManager::instance.get()) {
    gm->activatemap();
    gm->EnableAicontrol();
  }
  if (race)
    if (auto* listener = race->gameObject().getComponent<platform::AudioListener>()) {
      listener->setEnabled(false);
      listener->setEnabled(true);
    }
  if (platform::SpriteRenderer* overlay = _localSprite.get()) overlay->setEnabled(false);
  if (const ObjectRef* last = at(_targetObjects, 3)) show(*last);
  invoke("enableGo", 1.5f);
}

void IntroCameraAnimation::enableGo() {
  platform::gameTime().setTimeScale(1.0f);
  if (platform::Camera* cam = _localCam.get())
    gameObject().world().destroy(cam->gameObject(), 0.7f);
}

void IntroCameraAnimation::onFrame() {
  if (!_enable) return;
  animatePosition();
  if (_spriteStatus)
    handleSpriteFadeOut();
  else
    handleSpriteFadeIn();
}

void IntroCameraAnimation::animatePosition() {
  platform::GameObject* rig = _parent.get();
  if (!rig) return;
  platform::Transform& t = rig->transform();
  // Subtracting forward moves the rig backwards, and deltaTime keeps the speed independent of the
  // frame rate.
  t.setPosition(t.position() - t.forward() * (platform::gameTime().deltaTime() * _motionSpeed));
}

void IntroCameraAnimation::handleSpriteFadeOut() {
  fadeTowards(_fadeOutColor, _spriteFadeOutTime);
}

void IntroCameraAnimation::handleSpriteFadeIn() {
  fadeTowards(_fadeInColor, _spriteFadeInTime);
}

// The factor is clamped to 0..1 (by mathf::lerp) so a long frame lands on the target instead of
// overshooting it.
void IntroCameraAnimation::fadeTowards(platform::Color target, float rate) {
  // Each frame closes a share of the remaining gap, so the fade slows as it nears the target. With
  // rate 2 and a frame of 0.05 seconds, 10 percent of the gap goes; rate 0 leaves the overlay
  // unchanged.
  platform::SpriteRenderer* overlay = _localSprite.get();
  if (!overlay) return;
  overlay->color = lerp(overlay->color, target, platform::gameTime().deltaTime() * rate);
}
