/*
 * Steps a light pattern with a countdown and keeps the siren in line with it. `timer` runs from 1
 * down to 0 and each arrival moves `lightNum` on by one, which then picks the lamps to light.
 * Switching off leaves both as they are, so the pattern resumes where it stopped.
 */
#include "bike/PoliceLights.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

void PoliceLights::reflect(platform::TypeBuilder<PoliceLights>& t) {
  t.field("activeLight", &PoliceLights::activeLight)
      .field("time", &PoliceLights::time)
      .field("policeAudioSource", &PoliceLights::policeAudioSource)
      .field("policeAudioClips", &PoliceLights::policeAudioClips)
      .field("RedLights", &PoliceLights::RedLights)
      .field("BlueLights", &PoliceLights::BlueLights)
      .field("timer", &PoliceLights::timer)
      .field("lightNum", &PoliceLights::lightNum);
}

// A xorshift step: the state must not be zero, or it would stay zero for good. Callers check that
// the clip list is not empty, since the remainder by its size would otherwise divide by zero.
std::string PoliceLights::randomClip() {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return policeAudioClips[noise_ % policeAudioClips.size()];
}

void PoliceLights::onStarted() {
  platform::AudioSource* siren = policeAudioSource.get();
  if (siren && !policeAudioClips.empty()) {
    siren->clip = randomClip();
    siren->play();
  }
}

void PoliceLights::onFrame() {
  platform::AudioSource* siren = policeAudioSource.get();
  auto setAll = [](std::vector<platform::Handle<platform::Light>>& lights, bool on) {
    for (auto& h : lights) {
      platform::Light* l = h.get();
      if (!l) continue;
      l->setOn(on);
      // The lamp's lens glows while its light is on.
      if (auto* lens = l->gameObject().getComponent<platform::MeshRenderer>())
        if (platform::SharedMaterial m = lens->material()) {
          m->setColor("_EmissionColor", l->color);
          m->setFloat("_EmissionIntensity", on ? 4.0f : 0.0f);
        }
    }
  };
  if (!activeLight) {
    // The mute flag marks the change to off, so a new clip is drawn once and not on every dark
    // frame.
    if (siren && !siren->mute) {
      if (!policeAudioClips.empty()) siren->clip = randomClip();
      siren->mute = true;
    }
    setAll(RedLights, false);
    setAll(BlueLights, false);
    return;
  }
  // Stops exactly at 0, so the equality test below holds. Time left over is dropped and a frame
  // advances one step at most: at 20 and frames of 0.02 s, 1 goes to 0.6, 0.2 and 0, a step in
  // three frames.
  timer = platform::mathf::moveTowards(timer, 0, platform::gameTime().deltaTime() * time);
  if (timer == 0) {
    timer = 1;
    // Steps run from 1 to 12; the initial 0 becomes 1 on the first lit frame, as `timer` starts at
    // 0.
    lightNum = lightNum >= 12 ? 1 : lightNum + 1;
  }
  if (siren) {
    siren->mute = false;
    // Starts the siren again if it has stopped, for example at the end of its clip.
    if (!siren->isPlaying()) siren->play();
  }
  switch (lightNum) {
    case 1:
    case 3:
      setAll(RedLights, true);
      setAll(BlueLights, false);
      break;
    case 5:
    case 7:
      setAll(BlueLights, true);
      setAll(RedLights, false);
      break;
    case 2:
    case 4:
    case 6:
    case 8:
      setAll(RedLights, false);
      setAll(BlueLights, false);
      break;
    default:  // 9 to 12 stay as step 8 left them
      break;
  }
}
