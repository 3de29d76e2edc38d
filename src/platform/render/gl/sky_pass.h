#pragma once
// The sky of RenderSettings::skybox(): one triangle over the screen at the far plane, drawn
// after the opaque world so only uncovered pixels pay for it. The material's colour is the
// horizon; "sunHeight" (0 on the horizon, 1 overhead) sets the zenith's depth and the sun's
// height and warmth; a grey sky hides its sun; with fog on, the horizon fades into the fog.

#include <epoxy/gl.h>

#include "platform/render/gl/frame_context.h"
#include "platform/render/material.h"

namespace platform::gl {

class ShaderProgram;

struct SkyLook {
  Vec3 horizon, zenith, sunDirection, sunColor;
  static SkyLook of(const Material& sky, Vec3 toLight);
};

class SkyPass {
 public:
  explicit SkyPass(ShaderProgram& program);
  ~SkyPass();
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;

  void draw(const FrameContext& ctx, const Material& sky, float farClip);

 private:
  ShaderProgram& program_;
  GLuint vao_ = 0;  // core profile draws need one, even without attributes
};

}  // namespace platform::gl
