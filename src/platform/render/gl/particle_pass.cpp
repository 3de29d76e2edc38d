/*
 * Keeps the particles of each effect in a CPU pool and turns them into blended quads. A frame
 * calls update first, which creates pools, emits, ages and removes, and then draw, which only
 * reads the pools. Pools are keyed by handle rather than held by the effect, so particles go on
 * fading after their effect is destroyed. While drawing, order_ holds pointers into the pools'
 * vectors, so it is refilled for each blend group and must not be used once update has run again.
 */
#include "platform/render/gl/particle_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/gl/shader_program.h"
#include "platform/render/particle_effect.h"

namespace platform::gl {

namespace {
// The generation fills the high half, so a slot reused by a new object gets its own pool:
// generation 2, index 5 gives 0x200000005.
uint64_t keyOf(HandleId id) {
  return (static_cast<uint64_t>(id.generation) << 32) | id.index;
}
}  // namespace

float ParticlePass::uniform(float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

void ParticlePass::emit(Pool& pool, const ParticleEffect& effect, int count) {
  const Transform& t = effect.transform();
  const Vec3 origin = t.position();
  const Vec3 up = t.up();
  // Particles over the cap are dropped, not postponed: update has already taken them off carry.
  for (int i = 0; i < count && pool.particles.size() < kMaxPerEffect; ++i) {
    Particle p;
    p.position =
        origin + Vec3{uniform(-0.05f, 0.05f), uniform(-0.05f, 0.05f), uniform(-0.05f, 0.05f)};
    p.velocity = up * uniform(0.4f, 1.2f) +
                 Vec3{uniform(-0.9f, 0.9f), uniform(-0.2f, 0.4f), uniform(-0.9f, 0.9f)};
    p.age = 0;
    p.life = uniform(0.35f, 0.7f);
    p.size = effect.startSize * uniform(2.0f / 3.0f, 4.0f / 3.0f);
    p.color = effect.startColor;
    // Added light piles up where particles overlap: each one gives less.
    if (pool.additive) p.color.a *= 0.5f;
    pool.particles.push_back(p);
  }
}

void ParticlePass::update(const FrameContext& ctx) {
  // A negative step would make particles younger and drive carry below zero.
  const float dt = std::max(0.0f, ctx.deltaTime);
  for (ParticleEffect* e : ctx.engine->world().findObjectsOfType<ParticleEffect>()) {
    if (!e->isActiveAndEnabled()) continue;
    Pool& pool = pools_[keyOf(e->handleId())];
    pool.effect = e;
    pool.additive = e->additive;
    if (!e->isEmitting()) {
      // Forget the owed fraction, so a restarted effect begins counting from zero.
      pool.carry = 0;
      continue;
    }
    // Carry keeps low rates exact at any frame rate: 40 a second at 0.016 s owes 0.64 and emits
    // none, then 1.28 emits one and leaves 0.28.
    pool.carry += e->emissionRate * dt;
    const int count = static_cast<int>(std::floor(pool.carry));
    pool.carry -= static_cast<float>(count);
    emit(pool, *e, count);
  }
  // This covers pools whose effect is disabled or gone too, since the loop above skips those.
  for (auto it = pools_.begin(); it != pools_.end();) {
    auto& ps = it->second.particles;
    for (Particle& p : ps) {
      p.age += dt;
      p.position += p.velocity * dt;
      // Drag in this form stays between 0 and 1 for any step (0.1 s gives 0.83), whereas 1 - 2 *
      // dt would reverse the motion past half a second.
      p.velocity *= 1.0f / (1.0f + 2.0f * dt);
    }
    // Removing these before draw keeps age / life below 1 there, so size and alpha stay in range.
    std::erase_if(ps, [](const Particle& p) { return p.age >= p.life; });
    // A pool goes with its effect once its last particle has faded.
    if (ps.empty() && !it->second.effect)
      it = pools_.erase(it);
    else
      ++it;
  }
}

size_t ParticlePass::liveParticles() const {
  size_t n = 0;
  for (const auto& [k, pool] : pools_) n += pool.particles.size();
  return n;
}

void ParticlePass::draw(const FrameContext& ctx) {
  const Vec3 right = ctx.cameraRotation * Vec3::right();
  const Vec3 up = ctx.cameraRotation * Vec3::up();
  const Vec3 viewDir = ctx.cameraRotation * Vec3::forward();
  quads_.clear();
  size_t alphaCount = 0;
  // Alpha-blended quads go in first, so one upload serves both draws: [0, alphaCount) and the
  // rest.
  for (bool additive : {false, true}) {
    order_.clear();
    for (const auto& [k, pool] : pools_)
      if (pool.additive == additive)
        for (const Particle& p : pool.particles) {
          // Depth is measured along the view direction; particles behind the camera are left out.
          const float depth = dot(p.position - ctx.cameraPosition, viewDir);
          if (depth > 0) order_.push_back({depth, &p});
        }
    if (!additive)
      std::sort(order_.begin(), order_.end(),
                [](const Sorted& a, const Sorted& b) { return a.distance > b.distance; });
    for (const Sorted& s : order_) {
      const Particle& p = *s.p;
      const float t = p.age / p.life;
      const float half = p.size * (1.0f + t);
      const Vec3 r = right * half, u = up * half;
      Color c = p.color;
      c.a *= 1.0f - t;
      quads_.add({p.position - r + u, p.position + r + u, p.position + r - u, p.position - r - u},
                 c);
    }
    if (!additive) alphaCount = quads_.quadCount();
  }
  const size_t total = quads_.quadCount();
  if (total == 0) return;
  quads_.upload();
  program_.use();
  ctx.applyCommon(program_);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (alphaCount > 0) {
    program_.set("uFogColor", ctx.fogColor);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    quads_.draw(0, alphaCount);
    ctx.countDraw(static_cast<int>(alphaCount * 2));
  }
  if (total > alphaCount) {
    // Additive quads fade to black in fog, adding nothing; the real fog colour would brighten the
    // picture around them.
    program_.set("uFogColor", Vec3{});
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    quads_.draw(alphaCount, total - alphaCount);
    ctx.countDraw(static_cast<int>((total - alphaCount) * 2));
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace platform::gl
