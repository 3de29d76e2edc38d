#pragma once
// A growing buffer of world-space quads rebuilt every frame (sprites, particles, blob shadows),
// drawn in runs with one call each. Attribute slots match the quad program's.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl/vertex_array.h"

namespace platform::gl {

class QuadBatch {
 public:
  QuadBatch();

  void clear() { vertices_.clear(); }
  // Corners in order around the quad; uv (u0, v0) at corner 0 and (u1, v1) at corner 2.
  void add(const std::array<Vec3, 4>& corners, Color color, float u0 = 0, float v0 = 0,
           float u1 = 1, float v1 = 1);
  size_t quadCount() const { return vertices_.size() / 4; }
  // Sends the quads to the GPU; call once after adding, before drawing.
  void upload();
  // Draws quads [first, first + count) of the last upload with the bound program.
  void draw(size_t first, size_t count);

 private:
  struct Vertex {
    float position[3];
    uint8_t color[4];
    float uv[2];
  };
  std::vector<Vertex> vertices_;
  VertexArray buffers_;
  size_t vboCapacity_ = 0;  // vertices
  size_t iboQuads_ = 0;
};

}  // namespace platform::gl
