/*
 * Turns each visible blob shadow into a ground-aligned quad, then draws the whole batch with one
 * set of GL state. Shadows are dropped as early as possible: disabled, no ground spot, faded out,
 * then outside the frustum. The state changed for the draw is put back at the end for later
 * passes.
 */
#include "platform/render/gl/shadow_pass.h"

#include "platform/core/engine.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/gl/shader_program.h"

namespace platform::gl {

void ShadowPass::draw(const FrameContext& ctx) {
  quads_.clear();
  for (BlobShadow* s : ctx.engine->world().findObjectsOfType<BlobShadow>()) {
    if (!s->isActiveAndEnabled() || s->opacity <= 0) continue;
    const auto spot = s->findSpot();
    if (!spot) continue;
    // Fainter the higher the object flies.
    const float alpha = mathf::clamp01(s->opacity) * (1.0f - spot->height / BlobShadow::kReach);
    // Zero or less from kReach upwards; at half of kReach an opacity of 0.6 gives 0.3.
    if (alpha <= 0) continue;
    const Vec3 forward = spot->forward * (s->size.z * 0.5f);
    const Vec3 right = cross(spot->normal, spot->forward) * (s->size.x * 0.5f);
    const Vec3 c = spot->center + spot->normal * 0.02f;
    // Summing absolute parts covers the corners at any heading: half axes (0.7, 0.7) and (0.7,
    // -0.7) in x and z reach 1.4 both ways.
    const Bounds box{c,
                     {std::fabs(forward.x) + std::fabs(right.x), 0.1f,
                      std::fabs(forward.z) + std::fabs(right.z)}};
    if (!ctx.frustum.intersects(box)) continue;
    quads_.add({c - right + forward, c + right + forward, c + right - forward, c - right - forward},
               {0, 0, 0, alpha});
  }
  if (quads_.quadCount() == 0) return;
  quads_.upload();
  program_.use();
  ctx.applyCommon(program_);
  program_.set("uFogColor", ctx.fogColor);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // A negative offset pulls the quad towards the viewer in depth, which with the 0.02 lift keeps
  // it from flickering against the ground.
  glPolygonOffset(-1.0f, -4.0f);
  quads_.draw(0, quads_.quadCount());
  ctx.countDraw(static_cast<int>(quads_.quadCount() * 2));
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace platform::gl
