#pragma once
// The sky of RenderSettings::skybox(): a dome of directions around the eye, drawn after the
// opaque world at the far plane so only uncovered pixels pay for it, coloured per vertex (a
// per-pixel sky costs as much as the whole world on a software rasteriser), with the sun as a
// small soft disc. The material's colour is the horizon; "sunHeight" (0 on the horizon, 1
// overhead) sets the zenith's depth and the sun's height and warmth; a grey sky hides its sun;
// with fog on, the horizon fades into the fog as far as the world at the far plane does.

#include <epoxy/gl.h>

#include "platform/render/gl/frame_context.h"
#include "platform/render/gl/quad_batch.h"
#include "platform/render/gl/vertex_array.h"
#include "platform/render/material.h"

namespace platform::gl {

class ShaderProgram;

struct SkyLook {
  Vec3 horizon, zenith, sunDirection, sunColor;
  static SkyLook of(const Material& sky, Vec3 toLight);
};

class SkyPass {
 public:
  SkyPass(ShaderProgram& sky, ShaderProgram& softQuad);

  void draw(const FrameContext& ctx, const Material& sky, float farClip);

 private:
  ShaderProgram& program_;
  ShaderProgram& sunProgram_;
  VertexArray dome_{3 * sizeof(float), {{0, 3, GL_FLOAT, GL_FALSE, 0}}};
  GLsizei indexCount_ = 0;
  QuadBatch sun_;
};

}  // namespace platform::gl
