#include "platform/render/gl/sky_pass.h"

#include <algorithm>
#include <cmath>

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

SkyPass::SkyPass(ShaderProgram& program) : program_(program) {
  glGenVertexArrays(1, &vao_);
}

SkyPass::~SkyPass() {
  glDeleteVertexArrays(1, &vao_);
}

void SkyPass::draw(const FrameContext& ctx, const Material& sky, float farClip) {
  const SkyLook look = SkyLook::of(sky, ctx.toLight);
  const float tanHalf = std::tan(ctx.fieldOfView * 0.5f * kDegToRad);
  program_.use();
  program_.set("uCameraRotation", Mat4::trs({}, ctx.cameraRotation, Vec3::one()));
  glUniform2f(program_.location("uHalfExtent"), tanHalf * ctx.aspect, tanHalf);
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
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  ctx.countDraw(1);
}

}  // namespace platform::gl
