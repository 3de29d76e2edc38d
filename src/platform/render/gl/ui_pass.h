#pragma once
// Draws a UiDrawList over whatever is on screen: screen pixels with the origin bottom-left,
// blended, no depth, each command's clip rectangle as a scissor. Neighbouring commands with the
// same picture and clip share a draw. A command whose indices fall outside the list is skipped.

#include <epoxy/gl.h>

#include <cstdint>

#include "platform/render/gl/frame_context.h"
#include "platform/render/gl/vertex_array.h"
#include "platform/ui/ui_draw_list.h"

namespace platform::gl {

class ShaderProgram;
class TextureCache;

class UiPass {
 public:
  UiPass(ShaderProgram& program, TextureCache& textures);

  void draw(const UiDrawList& list, int width, int height, uint64_t frame, RenderStats& stats);

 private:
  bool valid(const UiDrawList& list, const UiDrawCommand& c) const;
  ShaderProgram& program_;
  TextureCache& textures_;
  VertexArray buffers_;
};

}  // namespace platform::gl
