#include "platform/render/gl/sky_pass.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/render/gl/shader_program.h"

namespace platform::gl {

SkyLook SkyLook::of(const Material& sky, Vec3 toLight) {
  SkyLook look;
  const float h = mathf::clamp01(sky.getFloat("sunHeight", 0.5f));
  const Vec3 c = rgb(sky.color);
  look.horizon = c;
  // The zenith is the horizon's hue, deeper and darker, more so the lower the sun.
  const float depth = 0.5f + 0.35f * h;
  look.zenith = Vec3{std::pow(c.x, 1.6f), std::pow(c.y, 1.6f), std::pow(c.z, 1.6f)} * depth;
  // The sun stands where the light comes from, at the height the material asks for.
  Vec3 flat{toLight.x, 0, toLight.z};
  flat = flat.sqrMagnitude() > 1e-6f ? flat.normalized() : Vec3{0.4f, 0, 0.9f}.normalized();
  const float elevation = h * 0.5f * kPi;
  look.sunDirection = flat * std::cos(elevation) + Vec3::up() * std::sin(elevation);
  // Warm near the horizon; an unsaturated (overcast) sky shows no disc.
  const float hi = std::max({c.x, c.y, c.z}), lo = std::min({c.x, c.y, c.z});
  const float saturation = hi > 0 ? (hi - lo) / hi : 0;
  const float visible = mathf::clamp01((saturation - 0.12f) / 0.2f);
  look.sunColor = lerp(Vec3{1.0f, 0.55f, 0.25f}, Vec3{1.0f, 0.97f, 0.9f}, h) * visible;
  return look;
}

namespace {
// Rings of the dome by elevation in degrees: dense near the horizon, where the colour changes.
constexpr float kRings[] = {-90, -20, -5, 0, 2, 5, 8, 12, 18, 27, 40, 60, 90};
constexpr int kSegments = 32;
}  // namespace

SkyPass::SkyPass(ShaderProgram& sky, ShaderProgram& softQuad)
    : program_(sky), sunProgram_(softQuad) {
  std::vector<float> dirs;
  for (float e : kRings)
    for (int s = 0; s < kSegments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s) / kSegments, el = e * kDegToRad;
      dirs.insert(dirs.end(),
                  {std::cos(el) * std::sin(a), std::sin(el), std::cos(el) * std::cos(a)});
    }
  std::vector<uint32_t> idx;
  const uint32_t rings = std::size(kRings);
  for (uint32_t r = 0; r + 1 < rings; ++r)
    for (uint32_t s = 0; s < kSegments; ++s) {
      const uint32_t a = r * kSegments + s, b = r * kSegments + (s + 1) % kSegments;
      const uint32_t c = a + kSegments, d = b + kSegments;
      idx.insert(idx.end(), {a, c, d, a, d, b});
    }
  indexCount_ = static_cast<GLsizei>(idx.size());
  dome_.bind();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
               idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
}

void SkyPass::draw(const FrameContext& ctx, const Material& sky, float farClip) {
  const SkyLook look = SkyLook::of(sky, ctx.toLight);
  program_.use();
  program_.set("uViewRotationProj", ctx.projection * Mat4::view(Vec3::zero(), ctx.cameraRotation));
  program_.set("uHorizon", look.horizon);
  program_.set("uZenith", look.zenith);
  program_.set("uSunDir", look.sunDirection);
  program_.set("uSunColor", look.sunColor);
  program_.set("uFogColor", ctx.fogColor);
  // As fogged as the world is at the far plane, so the two meet at the horizon.
  const float d = ctx.fogDensity * farClip;
  program_.set("uFogAmount", 1.0f - std::exp(-d * d));
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);  // seen from inside
  dome_.bind();
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  ctx.countDraw(indexCount_ / 3);

  // The sun's disc, just inside the far plane so the world hides it, never fogged.
  if (look.sunColor.sqrMagnitude() > 1e-4f) {
    const float distance = farClip * 0.9f;
    const float half = distance * 0.02f;  // about 1.1 degrees
    const Vec3 centre = ctx.cameraPosition + look.sunDirection * distance;
    const Vec3 r = ctx.cameraRotation * Vec3::right() * half;
    const Vec3 u = ctx.cameraRotation * Vec3::up() * half;
    sun_.clear();
    sun_.add({centre - r + u, centre + r + u, centre + r - u, centre - r - u},
             {look.sunColor.x, look.sunColor.y, look.sunColor.z, 1});
    sun_.upload();
    sunProgram_.use();
    ctx.applyCommon(sunProgram_);
    sunProgram_.set("uFogDensity", 0.0f);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    sun_.draw(0, 1);
    glDisable(GL_BLEND);
    ctx.countDraw(2);
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

}  // namespace platform::gl
