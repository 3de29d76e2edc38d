/*
 * Turns the sprites that pass the enabled, alpha and frustum tests into a list, sorts it, writes
 * the quads into one batch in that order and draws it in runs of equal texture. Sprite i of the
 * sorted list is quad i of the batch, so the list must stay as it is from the fill to the last
 * draw.
 */
#include "platform/render/gl/sprite_pass.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/gl/shader_program.h"
#include "platform/render/gl/texture_cache.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture_library.h"

namespace platform::gl {

void SpritePass::draw(const FrameContext& ctx) {
  sprites_.clear();
  TextureLibrary* library = ctx.engine->module<TextureLibrary>();
  for (SpriteRenderer* s : ctx.engine->world().findObjectsOfType<SpriteRenderer>()) {
    if (!s->isActiveAndEnabled() || s->color.a <= 0) continue;
    const Transform& t = s->transform();
    Sprite sp;
    // Corner 0 is the picture's top-left (uv 0, 0), then clockwise seen from the front.
    sp.corners = {t.transformPoint({-0.5f, 0.5f, 0}), t.transformPoint({0.5f, 0.5f, 0}),
                  t.transformPoint({0.5f, -0.5f, 0}), t.transformPoint({-0.5f, -0.5f, 0})};
    Vec3 lo = sp.corners[0], hi = lo;
    for (const Vec3& c : sp.corners) {
      lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
      hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    const Bounds box = Bounds::fromMinMax(lo, hi);
    if (!ctx.frustum.intersects(box)) continue;
    const SharedPicture picture =
        library && !s->sprite.empty() ? library->find(s->sprite) : nullptr;
    sp.order = s->sortingOrder;
    sp.distance = distance(box.center, ctx.cameraPosition);
    // With no library, no name or no match the picture is null and the cache answers with white,
    // so the sprite shows as a plain quad in its tint.
    sp.texture = textures_.get(picture, ctx.frame);
    sp.color = s->color;
    sp.u0 = s->flipX ? 1.0f : 0.0f;
    sp.u1 = 1.0f - sp.u0;
    sp.v0 = s->flipY ? 1.0f : 0.0f;
    sp.v1 = 1.0f - sp.v0;
    sprites_.push_back(sp);
  }
  if (sprites_.empty()) return;
  // Stable, so sprites equal in order and distance keep the order they were found in.
  std::stable_sort(sprites_.begin(), sprites_.end(), [](const Sprite& a, const Sprite& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.distance > b.distance;
  });
  quads_.clear();
  for (const Sprite& s : sprites_) quads_.add(s.corners, s.color, s.u0, s.v0, s.u1, s.v1);
  quads_.upload();

  program_.use();
  ctx.applyCommon(program_);
  program_.set("uTexture", 0);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Without depth writes, a sprite's see-through parts cannot hide what is drawn behind them
  // later.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // Textures 5, 5, 7, 5 make three draws of 2, 1 and 1 quads; joining the last 5 to the first two
  // would break the sorted order.
  for (size_t first = 0; first < sprites_.size();) {
    size_t end = first + 1;
    while (end < sprites_.size() && sprites_[end].texture == sprites_[first].texture) ++end;
    glBindTexture(GL_TEXTURE_2D, sprites_[first].texture);
    quads_.draw(first, end - first);
    ctx.countDraw(static_cast<int>((end - first) * 2));
    first = end;
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace platform::gl
