/*
 * Registers the emitter's fields and its play and stop operations, and ends timed bursts.
 */
#include "platform/render/particle_effect.h"

#include "platform/core/engine.h"

namespace platform {

void ParticleEffect::reflect(TypeBuilder<ParticleEffect>& t) {
  t.field("emissionRate", &ParticleEffect::emissionRate)
      .field("emissionEnabled", &ParticleEffect::emissionEnabled)
      .field("startColor", &ParticleEffect::startColor)
      .field("startSize", &ParticleEffect::startSize)
      .field("playOnAwake", &ParticleEffect::playOnAwake)
      .field("additive", &ParticleEffect::additive)
      .field("duration", &ParticleEffect::duration)
      .op("play", &ParticleEffect::play)
      .op("stop", &ParticleEffect::stop);
}

void ParticleEffect::onFrame() {
  // A duration of 0 or less never times out. With 0.5 and frames of 0.2 s, elapsed_ reaches 0.6 on
  // the third frame and play ends; play() starts the count again from 0.
  if (!playing_ || duration <= 0) return;
  elapsed_ += gameTime().deltaTime();
  if (elapsed_ >= duration) playing_ = false;
}

}  // namespace platform
