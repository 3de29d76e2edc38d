/*
 * Works in two stages: collect() turns the visible renderers into items with their program,
 * textures and matrices already chosen, and sorts them into an opaque and a blended list;
 * drawOpaque() and drawBlended() then send those lists through drawItems(). The lists hold raw
 * pointers to meshes and materials, so collect() must run again each frame before the draws, and
 * what it found must live until they are done. drawItems() remembers the last state it set and
 * sends only changes.
 */
#include "platform/render/gl/world_pass.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/gl/mesh_cache.h"
#include "platform/render/gl/program_set.h"
#include "platform/render/gl/texture_cache.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture_library.h"

namespace platform::gl {

namespace {
// A renderer with an empty slot draws plain white, lit.
const Material& defaultMaterial() {
  static const Material m("default");
  return m;
}

// An axis flattened to nearly 0 gets 0 instead of a huge or infinite factor, which would spoil the
// normals.
float inverseScale(float s) {
  return std::fabs(s) < 1e-6f ? 0.0f : 1.0f / s;
}
}  // namespace

// Unknown shader names fall through to lit and opaque. The colour's alpha is looked at only while
// the blend is still opaque: an "unlit" material with alpha 0.5 becomes Alpha, but an "additive"
// one stays Additive.
MaterialLook MaterialLook::of(const Material& m) {
  MaterialLook look;
  if (m.shader == "unlit" || m.shader == "skybox") look.lit = false;
  if (m.shader == "transparent") look.blend = Blend::Alpha;
  if (m.shader == "additive") look.lit = false, look.blend = Blend::Additive;
  if (look.blend == Blend::Opaque && m.color.a < 1.0f) look.blend = Blend::Alpha;
  look.cutoff = m.getFloat("_Cutoff") > 0.0f;
  look.masked = m.hasProperty("_AlphaMap") || m.hasProperty("_Progress");
  return look;
}

void WorldPass::collect(const FrameContext& ctx) {
  opaque_.clear();
  blended_.clear();
  Engine& engine = *ctx.engine;
  TextureLibrary* library = engine.module<TextureLibrary>();
  for (MeshRenderer* r : engine.world().findObjectsOfType<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const auto* filter = r->gameObject().getComponent<MeshFilter>();
    if (!filter || !filter->mesh || filter->mesh->empty()) continue;
    const Bounds box = r->bounds();
    if (!ctx.frustum.intersects(box)) continue;
    const GpuMesh* mesh = meshes_.get(filter->mesh, ctx.frame);
    if (!mesh || mesh->indexCount == 0) continue;

    // The choice between nullptr and a slot makes a temporary pointer, which this reference keeps
    // alive for the loop body only. The item's raw pointer relies on the material being held
    // elsewhere until the draw.
    const SharedMaterial& slot = r->sharedMaterials().empty() ? nullptr : r->sharedMaterials()[0];
    const Material& material = slot ? *slot : defaultMaterial();
    const MaterialLook look = MaterialLook::of(material);
    SharedPicture picture;
    if (library && !material.mainTexture.empty()) picture = library->find(material.mainTexture);
    const GLuint texture = textures_.get(picture, ctx.frame);
    // A missing or bad picture comes back as the white texture, so it selects the untextured
    // program.
    const bool textured = texture != textures_.white();
    GLuint alphaMap = 0;
    if (look.masked) {
      SharedPicture map;
      if (library)
        if (const std::string name = material.getTexture("_AlphaMap"); !name.empty())
          map = library->find(name);
      // A material with only "_Progress" gets the white texture here, which leaves alpha
      // unchanged. The name is then not 0, which is how drawItems() recognises a masked item.
      alphaMap = textures_.get(map, ctx.frame);
    }

    const Transform& t = r->transform();
    const Vec3 scale = t.lossyScale();
    const Quat rotation = t.rotation();
    // The normal matrix is rotation times inverse scale, the inverse transpose of the model's
    // upper part, so normals stay perpendicular under uneven scale: scale 2 on an axis gives 0.5.
    // Scale (-1, 1, 1) has a negative product and counts as mirrored, (-1, -1, 1) does not.
    Item item{mesh,
              &material,
              &programs_.world(look.lit, textured, look.cutoff, look.masked),
              texture,
              alphaMap,
              look.blend,
              scale.x * scale.y * scale.z < 0,
              distance(box.center, ctx.cameraPosition),
              distance(box.center, ctx.cameraPosition) + box.extents.magnitude(),
              Mat4::trs(t.position(), rotation, scale),
              Mat4::trs({}, rotation,
                        {inverseScale(scale.x), inverseScale(scale.y), inverseScale(scale.z)})};
    (look.blend == Blend::Opaque ? opaque_ : blended_).push_back(item);
  }
  // Front to back by the far side of each box, so that what is hidden fails the depth test
  // before it is shaded: a software rasteriser's cost is its shaded pixels, not its state
  // changes. The far side puts the wide pieces (a backdrop or ground round the camera) after
  // the near things standing on them, which their centres would not.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    // A ground centred 0 m away with a half-diagonal of 70 has reach 70 and is drawn after a box
    // at 10 with half-diagonal 2, reach 12. The keys below only decide exact ties, where they put
    // equal state side by side.
    if (a.reach != b.reach) return a.reach < b.reach;
    // std::less: a total order over unrelated pointers.
    if (a.program != b.program) return std::less<>{}(a.program, b.program);
    if (a.texture != b.texture) return a.texture < b.texture;
    if (a.alphaMap != b.alphaMap) return a.alphaMap < b.alphaMap;
    return std::less<>{}(a.material, b.material);
  });
  // Alpha blending back to front; additive light adds up in any order, so it goes last.
  std::stable_sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) {
    // When just one of the two is additive, a comes first exactly if b is the additive one.
    if ((a.blend == Blend::Additive) != (b.blend == Blend::Additive))
      return b.blend == Blend::Additive;
    return a.distance > b.distance;
  });
}

void WorldPass::drawOpaque(const FrameContext& ctx) {
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawItems(ctx, opaque_);
}

void WorldPass::drawBlended(const FrameContext& ctx) {
  if (blended_.empty()) return;
  glEnable(GL_BLEND);
  // Blended surfaces are still tested against the opaque depth but leave none of their own, so
  // they do not cut out each other.
  glDepthMask(GL_FALSE);
  drawItems(ctx, blended_);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void WorldPass::drawItems(const FrameContext& ctx, const std::vector<Item>& items) {
  ShaderProgram* program = nullptr;
  const Material* material = nullptr;
  GLuint texture = 0, alphaMap = 0;
  // No Blend has the value -1, so the first item always sets its blend state.
  int blend = -1;
  bool mirrored = false;
  for (const Item& it : items) {
    if (it.mirrored != mirrored) {
      mirrored = it.mirrored;
      // Clockwise is the front face for ordinary items. A mirrored one turns its triangles around,
      // and culling would remove the wrong side without the switch.
      glFrontFace(mirrored ? GL_CCW : GL_CW);
    }
    const bool newProgram = it.program != program;
    if (newProgram) {
      program = it.program;
      program->use();
      ctx.applyCommon(*program);
      program->set("uTexture", 0);
      program->set("uAlphaMap", 1);
      // Uniform values belong to a program, so the material must be sent again after a switch,
      // even if it is the same one.
      material = nullptr;
    }
    // The fog colour depends on both program and blend, so a change of either sends it again. For
    // opaque items the blend function has no effect, as blending is off.
    if (newProgram || static_cast<int>(it.blend) != blend) {
      blend = static_cast<int>(it.blend);
      // Added light fades to nothing in fog rather than to the fog's colour.
      program->set("uFogColor", it.blend == Blend::Additive ? Vec3{} : ctx.fogColor);
      if (it.blend == Blend::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (it.material != material) {
      material = it.material;
      const Color emission = material->getColor("_EmissionColor", Color::black());
      const float intensity = material->getFloat("_EmissionIntensity", 0.0f);
      program->set("uColor", material->color);
      program->set("uEmission", Vec3{emission.r, emission.g, emission.b} * intensity);
      program->set("uCutoff", material->getFloat("_Cutoff"));
      if (it.alphaMap) {
        program->set("uAlphaOffset", material->getTextureOffset("_AlphaMap"));
        // Without a fill every u is drawn, even on uvs that repeat past 1.
        program->set("uProgress", material->hasProperty("_Progress")
                                      ? material->getFloat("_Progress", 1.0f)
                                      : std::numeric_limits<float>::max());
      }
    }
    if (it.texture != texture) {
      texture = it.texture;
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    if (it.alphaMap && it.alphaMap != alphaMap) {
      alphaMap = it.alphaMap;
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, alphaMap);
      // Unit 0 must be active again, or the next main texture would be bound to unit 1.
      glActiveTexture(GL_TEXTURE0);
    }
    program->set("uModel", it.model);
    program->set("uNormalMatrix", it.normalMatrix);
    it.mesh->buffers.bind();
    // The null pointer is offset 0 in the index buffer that came with the bound vertex array.
    glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ctx.countDraw(it.mesh->indexCount / 3);
  }
  // Later passes expect clockwise fronts, so a list ending on a mirrored item must put that back.
  if (mirrored) glFrontFace(GL_CW);
  glBindVertexArray(0);
}

}  // namespace platform::gl
