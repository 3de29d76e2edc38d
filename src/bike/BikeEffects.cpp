// The motorbike controller's effects: engine and boost sound, boost particles, brake lights,
// the wheels' surface dust and tyre sounds, skid-mark emitters and collision sparks. They follow
// the controller's state and never feed back into it, nor draw on the game's random source.

#include <cmath>

#include "bike/BikeControl.h"
#include "bike/WheelSkidmarks.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"

using platform::mathf::clamp;
using platform::mathf::lerp;
using platform::mathf::moveTowards;

namespace {

// A volume lives in 0..1.
void fadeVolume(const platform::Handle<platform::AudioSource>& h, float target, float t) {
  // Each call closes the fraction t of the remaining gap, so the fade speed depends on how often
  // this is called. The clamp lets callers pass a target outside the range, as the idle layer
  // does, and a handle with no source is skipped.
  if (platform::AudioSource* s = h.get()) s->volume = clamp(lerp(s->volume, target, t), 0, 1);
}

}  // namespace

// Grows the list on demand, so wheels need no registration. A later call with a larger index may
// reallocate it, so use the returned reference at once and do not store it.
BikeControl::WheelEffectLookups& BikeControl::wheelEffectLookups(size_t i) {
  if (wheelEffectLookups_.size() <= i) wheelEffectLookups_.resize(i + 1);
  return wheelEffectLookups_[i];
}

void BikeControl::brakeLightsStep() {
  // A standing bike counts as braking, so the lamps stay lit below speed 1 even with the throttle
  // open.
  const bool braking = accel < 0 || speed < 1;
  // Lens i must stay paired with light i, so empty light slots keep their place too.
  lensLookups_.resize(bikeLights.brakeLights.size());
  for (size_t i = 0; i < bikeLights.brakeLights.size(); ++i) {
    platform::Light* light = bikeLights.brakeLights[i].get();
    if (!light) continue;
    // A tenth of the gap per step: from dark the intensity goes 0.8, then 1.52, and nears 8.
    light->intensity = lerp(light->intensity, braking ? 8.0f : 0.0f, 0.1f);
    // The lamp's lens glows with the light: its own material's emission.
    if (auto* lens = lensLookups_[i].get(light->gameObject()))
      if (platform::SharedMaterial m = lens->material()) {
        m->setColor("_EmissionColor", light->color);
        m->setFloat("_EmissionIntensity", light->intensity * 0.5f);
      }
  }
}

void BikeControl::boostEffects(bool boosting) {
  const float dt = platform::gameTime().deltaTime();
  platform::AudioSource* nitro = bikeSounds.nitro.get();
  // The particles need charge left in powerShift, while the sound follows the boost request alone.
  const float target = boosting && powerShift > 0 ? 50.0f : 0.0f;
  if (boosting) {
    if (nitro) {
      nitro->volume = lerp(nitro->volume, 1, dt * 10);
      if (!nitro->isPlaying()) nitro->play();
    }
  } else if (nitro) {
    // A linear fade, half a second from full volume. It lands exactly on 0, which the equality
    // test before stop() relies on; a lerp would only creep towards it.
    nitro->volume = moveTowards(nitro->volume, 0, 2 * dt);
    if (nitro->volume == 0) nitro->stop();
  }
  for (auto* p : {bikeParticles.shiftParticle1.get(), bikeParticles.shiftParticle2.get()})
    if (p) p->emissionRate = lerp(p->emissionRate, target, dt * 10);
}

void BikeControl::engineSound() {
  const BikeSetting& s = bikeSetting;
  // Idle speed gives 1.2 and shift-up speed 2.2. With idle at 1000 and shift-up at 6000, 3500 rpm
  // gives 0.5 + 1.2 = 1.7. The two settings must differ, or this divides by zero.
  Pitch = clamp((motorRPM - s.idleRPM) / (s.shiftUpRPM - s.idleRPM) + 1.2f, 1, 10);
  // Counts down 0.1 per call and stops exactly at 0, so a value of 1 holds back the high layer for
  // about ten steps.
  shiftTime = moveTowards(shiftTime, 0, 0.1f);
  // The clamp returns exactly 1 at its lower bound, so the equality is dependable. Gear 0 takes
  // this branch at whatever engine speed.
  if (Pitch == 1 || currentGear == 0) {
    fadeVolume(bikeSounds.IdleEngine, 1, 0.1f);
    fadeVolume(bikeSounds.LowEngine, 0.5f, 0.1f);
    fadeVolume(bikeSounds.HighEngine, 0, 0.1f);
    return;
  }
  // The idle layer thins out as the pitch climbs: target 0.6 at pitch 1.2, and silent from 1.8
  // upwards, where the target turns negative.
  fadeVolume(bikeSounds.IdleEngine, 1.8f - Pitch, 0.1f);
  // Pulling and no gear change under way: the high layer; otherwise the low one.
  const bool pulling = (Pitch > PitchDelay || accel > 0) && shiftTime == 0;
  fadeVolume(bikeSounds.LowEngine, pulling ? 0.0f : 1.0f, 0.2f);
  fadeVolume(bikeSounds.HighEngine, pulling ? 1.0f : 0.0f, 0.2f);
  if (platform::AudioSource* h = bikeSounds.HighEngine.get()) h->pitch = Pitch;
  if (platform::AudioSource* l = bikeSounds.LowEngine.get()) l->pitch = Pitch;
  // Kept for the next step, where a higher Pitch means the engine is speeding up.
  PitchDelay = Pitch;
}

void BikeControl::surfaceEffectsOff(size_t i) {
  WheelEffectLookups& look = wheelEffectLookups(i);
  if (platform::WheelCollider* c = wheels[i].collider.get())
    if (auto* skid = look.skid.get(c->gameObject())) skid->setEnabled(false);
  // Particle may hold fewer entries than there are wheels; the wheel index itself must be valid.
  if (i < Particle.size())
    if (platform::GameObject* o = Particle[i].get())
      if (auto* p = look.particle.get(*o)) p->emissionEnabled = false;
}

void BikeControl::surfaceEffects(size_t i, const platform::WheelHit& hit) {
  WheelComponent& w = wheels[i];
  WheelEffectLookups& look = wheelEffectLookups(i);
  if (platform::WheelCollider* c = w.collider.get())
    if (auto* skid = look.skid.get(c->gameObject())) skid->setEnabled(true);
  platform::GameObject* effect = bikeParticles.brakeParticleTemplate.get();
  if (!effect || i >= Particle.size()) return;

  // The effect object is built on the wheel's first contact and reused afterwards.
  if (!Particle[i]) {
    platform::World& world = gameObject().world();
    platform::GameObject& copy = world.instantiate(*effect);
    const platform::GameObject* visual = w.wheel.get();
    copy.transform().setPositionAndRotation(
        visual ? visual->transform().position() : transform().position(),
        platform::Quat::identity());
    copy.setName("WheelParticle");
    copy.transform().setParent(&transform(), true);
    copy.setActive(true);
    auto* own = copy.getComponent<platform::AudioSource>();
    auto& a = own ? *own : copy.addComponent<platform::AudioSource>();
    // Added to a shown object it started at once; it plays only when the surface calls for it.
    a.stop();
    a.playOnAwake = false;
    a.loop = true;
    a.volume = 0;
    Particle[i] = copy;
  }
  platform::GameObject* o = Particle[i].get();
  auto* p = look.particle.get(*o);
  auto* a = look.sound.get(*o);
  if (!p || !a) return;

  const float side = std::fabs(hit.sidewaysSlip);
  bool dusty = false;
  // The loop does not stop at a match, so if several entries share the tag, the last one sets
  // dusty and the colour.
  for (const HitGround& h : bikeSetting.hitGround) {
    if (!hit.collider || !hit.collider->gameObject().compareTag(h.tag)) continue;
    dusty = brake ? true : h.grounded;
    if ((brake || side > 0.5f) && speed > 1)
      a->clip = h.brakeSound;
    else if (a->clip != h.groundSound && !a->isPlaying())
      a->clip = h.groundSound;
    p->startColor = h.brakeColor;
  }

  const float dt = platform::gameTime().deltaTime();
  // Tested before the skid branches, so a fast roll over dust keeps its dust and fixed volume
  // however far the wheel slides sideways.
  if (dusty && speed > 5 && !brake) {
    // Rolling on a dusty surface.
    p->emissionEnabled = true;
    a->volume = 0.5f;
    if (!a->isPlaying()) a->play();
  } else if ((!brake && side <= 0.6f) || speed <= 1) {
    // No skid.
    p->emissionEnabled = false;
    a->volume = lerp(a->volume, 0, dt * 10);
  } else if (accel < 0 || i == 1) {
    // Braking, or the rear wheel skidding sideways.
    if (!a->isPlaying()) a->play();
    p->emissionEnabled = true;
    // Louder with speed: 30 gives 0.5, and 60 or more gives full volume.
    a->volume = clamp(speed / 60, 0, 1);
  }
  // Otherwise the front wheel skids with the throttle open: nothing changes.
}

void BikeControl::CollisionParticles(platform::Vec3 contactPoint) {
  for (auto& h : contactSparkeList) {
    platform::ParticleEffect* p = h.get();
    // A spark still playing is left where it is; it becomes available again once its effect ends.
    if (!p || p->isPlaying()) continue;
    p->transform().setPosition(contactPoint);
    p->gameObject().setActive(true);
    p->emissionEnabled = true;
    p->play();
    // One contact uses one spark, leaving the rest of the pool for other contacts.
    return;
  }
}
