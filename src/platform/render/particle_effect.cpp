#include "platform/render/particle_effect.h"

namespace platform {

void ParticleEffect::reflect(TypeBuilder<ParticleEffect>& t) {
  t.field("emissionRate", &ParticleEffect::emissionRate)
      .field("emissionEnabled", &ParticleEffect::emissionEnabled)
      .field("startColor", &ParticleEffect::startColor)
      .field("playOnAwake", &ParticleEffect::playOnAwake)
      .field("additive", &ParticleEffect::additive)
      .op("play", &ParticleEffect::play)
      .op("stop", &ParticleEffect::stop);
}

}  // namespace platform
