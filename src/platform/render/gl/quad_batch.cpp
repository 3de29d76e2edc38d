/*
 * Gathers quads as four vertices each on the CPU, then copies them to GPU buffers that grow but
 * never shrink. The order is clear, add, upload, then draw for each run; quads added after upload
 * are not on the GPU until the next one.
 */
#include "platform/render/gl/quad_batch.h"

#include <algorithm>

namespace platform::gl {

namespace {
// Adding 0.5 rounds to nearest, so 0.5 becomes 128; the clamp keeps the cast within a byte.
uint8_t unorm(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

QuadBatch::QuadBatch()
    : buffers_(sizeof(Vertex), {{0, 3, GL_FLOAT, GL_FALSE, offsetof(Vertex, position)},
                                {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color)},
                                {3, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, uv)}}) {}

void QuadBatch::add(const std::array<Vec3, 4>& corners, Color color, float u0, float v0, float u1,
                    float v1) {
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    Vertex v;
    v.position[0] = corners[i].x, v.position[1] = corners[i].y, v.position[2] = corners[i].z;
    v.color[0] = unorm(color.r), v.color[1] = unorm(color.g), v.color[2] = unorm(color.b);
    v.color[3] = unorm(color.a);
    v.uv[0] = us[i], v.uv[1] = vs[i];
    vertices_.push_back(v);
  }
}

void QuadBatch::upload() {
  buffers_.bind();
  if (vertices_.size() > vboCapacity_) {
    // At least doubling keeps reallocations rare: 400 vertices with room for 256 allocate 512.
    vboCapacity_ = std::max(vertices_.size(), vboCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_ * sizeof(Vertex)), nullptr,
                 GL_STREAM_DRAW);
  }
  if (!vertices_.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                    vertices_.data());
  // The index pattern depends only on the quad's number, so it is rewritten only on growth; quad 1
  // uses 4, 5, 6, 4, 6, 7.
  if (quadCount() > iboQuads_) {
    iboQuads_ = std::max(quadCount(), iboQuads_ * 2);
    std::vector<uint32_t> idx;
    idx.reserve(iboQuads_ * 6);
    for (uint32_t q = 0; q < iboQuads_; ++q)
      for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + i);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                 idx.data(), GL_STATIC_DRAW);
  }
  glBindVertexArray(0);
}

void QuadBatch::draw(size_t first, size_t count) {
  if (count == 0) return;
  buffers_.bind();
  // The offset is in bytes, at six 4-byte indices a quad: first = 10 starts at byte 240.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
  glBindVertexArray(0);
}

}  // namespace platform::gl
