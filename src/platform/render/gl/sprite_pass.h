#pragma once
// SpriteRenderers: each one's picture as a 1 x 1 m quad in its object's XY plane (scaled by the
// transform), tinted, mirrored by flipX / flipY, seen from both sides. Drawn blended after the
// opaque world in sortingOrder, back to front within one order; neighbours sharing a picture
// share a draw.

#include <epoxy/gl.h>

#include <vector>

#include "platform/render/gl/frame_context.h"
#include "platform/render/gl/quad_batch.h"

namespace platform::gl {

class ShaderProgram;
class TextureCache;

class SpritePass {
 public:
  SpritePass(ShaderProgram& quad, TextureCache& textures) : program_(quad), textures_(textures) {}
  void draw(const FrameContext& ctx);

 private:
  struct Sprite {
    int order;
    float distance;
    GLuint texture;
    std::array<Vec3, 4> corners;
    Color color;
    float u0, v0, u1, v1;
  };
  ShaderProgram& program_;
  TextureCache& textures_;
  QuadBatch quads_;
  std::vector<Sprite> sprites_;
};

}  // namespace platform::gl
