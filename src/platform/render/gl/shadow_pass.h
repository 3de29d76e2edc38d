#pragma once
// Blob shadows: one soft dark ellipse on the ground under each shown BlobShadow, all in one
// draw, blended over the opaque world without writing depth.

#include "platform/render/gl/frame_context.h"
#include "platform/render/gl/quad_batch.h"

namespace platform::gl {

class ShaderProgram;

class ShadowPass {
 public:
  explicit ShadowPass(ShaderProgram& softQuad) : program_(softQuad) {}
  void draw(const FrameContext& ctx);

 private:
  ShaderProgram& program_;
  QuadBatch quads_;
};

}  // namespace platform::gl
