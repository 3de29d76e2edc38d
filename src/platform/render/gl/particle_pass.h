#pragma once
// Particle effects as camera-facing soft quads. The renderer owns a CPU pool per effect: while
// the effect emits, emissionRate particles a second appear at its object in startColor, drift
// up and apart, grow and fade over a short life; they live on after the effect stops. Alpha
// blended ones are drawn back to front, then additive ones, one draw each. The pools use their
// own random source, never the game's, so drawing cannot change a race.

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/render/gl/frame_context.h"
#include "platform/render/gl/quad_batch.h"

namespace platform {
class ParticleEffect;
}

namespace platform::gl {

class ShaderProgram;

class ParticlePass {
 public:
  static constexpr size_t kMaxPerEffect = 256;

  explicit ParticlePass(ShaderProgram& softQuad) : program_(softQuad) {}
  // Advances every pool by the frame's game time and emits; then draws.
  void update(const FrameContext& ctx);
  void draw(const FrameContext& ctx);
  size_t liveParticles() const;

 private:
  struct Particle {
    Vec3 position, velocity;
    float age, life, size;
    Color color;
  };
  struct Pool {
    Handle<ParticleEffect> effect;
    std::vector<Particle> particles;
    float carry = 0;  // fractional particles owed to the next frame
    bool additive = true;
  };
  float uniform(float lo, float hi);
  void emit(Pool& pool, const ParticleEffect& effect, int count);

  ShaderProgram& program_;
  QuadBatch quads_;
  std::unordered_map<uint64_t, Pool> pools_;
  std::minstd_rand rng_{12345};
  struct Sorted {
    float distance;
    const Particle* p;
  };
  std::vector<Sorted> order_;
};

}  // namespace platform::gl
