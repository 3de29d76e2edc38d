/*
 * Uploads the whole list's vertices and indices once, then walks its commands in order, joining
 * neighbours into one draw where their index ranges meet end to end. Textures come from the shared
 * cache, which may upload in the middle of the walk. Depth test and culling are off during the
 * pass and switched on again at its end.
 */
#include "platform/render/gl/ui_pass.h"

#include <cmath>

#include "platform/render/gl/shader_program.h"
#include "platform/render/gl/texture_cache.h"

namespace platform::gl {

static_assert(sizeof(UiVertex) == 8 * sizeof(float), "UiVertex is uploaded as it is");

UiPass::UiPass(ShaderProgram& program, TextureCache& textures)
    : program_(program),
      textures_(textures),
      buffers_(sizeof(UiVertex), {{0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, x)},
                                  {3, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, u)},
                                  {2, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, color)}}) {}

// The sum is taken in size_t so that two large 32-bit values do not wrap where size_t is wider.
// The range is checked first, so the loop reads only indices that exist.
bool UiPass::valid(const UiDrawList& list, const UiDrawCommand& c) const {
  if (static_cast<size_t>(c.firstIndex) + c.indexCount > list.indices.size()) return false;
  for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
    if (list.indices[i] >= list.vertices.size()) return false;
  return true;
}

namespace {
bool sameClip(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

void UiPass::draw(const UiDrawList& list, int width, int height, uint64_t frame,
                  RenderStats& stats) {
  if (list.empty() || list.vertices.empty() || width <= 0 || height <= 0) return;
  // Must come before the uploads: index data goes to the buffer of whichever vertex array is
  // bound.
  buffers_.bind();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
               list.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)), list.indices.data(),
               GL_STREAM_DRAW);
  program_.use();
  glUniform2f(program_.location("uScreen"), static_cast<float>(width), static_cast<float>(height));
  program_.set("uTexture", 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const auto& cmds = list.commands;
  for (size_t i = 0; i < cmds.size();) {
    const UiDrawCommand& c = cmds[i];
    if (c.indexCount == 0 || !valid(list, c)) {
      ++i;
      continue;
    }
    // Runs of commands that differ only in their index range, laid end to end.
    uint32_t count = c.indexCount;
    size_t j = i + 1;
    // Ranges starting at 0, 6 and 18 with 6 indices each give one draw of 12 and one of 6, as the
    // third does not start at 12. Order on screen is kept because only neighbours join.
    while (j < cmds.size() && cmds[j].picture == c.picture && cmds[j].alphaOnly == c.alphaOnly &&
           sameClip(cmds[j].clip, c.clip) && cmds[j].firstIndex == c.firstIndex + count &&
           valid(list, cmds[j])) {
      count += cmds[j].indexCount;
      ++j;
    }
    // A clip without width means no clipping, while one with width but no height hides the
    // command.
    if (c.clip.width > 0) {
      // Rounded outwards so partly covered edge pixels stay: x from 10.4 to 20.2 becomes 10 to 21,
      // 11 pixels wide. The clamp to 0 matters because glScissor rejects negative sizes.
      const int x0 = static_cast<int>(std::floor(c.clip.x));
      const int y0 = static_cast<int>(std::floor(c.clip.y));
      const int x1 = static_cast<int>(std::ceil(c.clip.xMax()));
      const int y1 = static_cast<int>(std::ceil(c.clip.yMax()));
      glEnable(GL_SCISSOR_TEST);
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The lookup may bind a texture itself while uploading, so this bind has to follow it.
    glBindTexture(GL_TEXTURE_2D, textures_.get(c.picture, frame));
    program_.set("uAlphaOnly", c.alphaOnly ? 1 : 0);
    // The start is passed in bytes: firstIndex 6 is byte 24.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(count / 3);
    i = j;
  }
  // A scissor left on would also cut later draws and clears.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

}  // namespace platform::gl
