#pragma once
// Appends vertices and faces to a Mesh; faces turn their front (cross(b - a, c - a)) to the
// side their first vertex's normal points to, so callers never reason about winding.

#include <cstdint>

#include "platform/render/mesh.h"

namespace content {

class MeshBuilder {
 public:
  explicit MeshBuilder(platform::Mesh& mesh) : mesh_(mesh) {}

  uint32_t vertex(platform::Vec3 position, platform::Vec3 normal, platform::Color color, float u,
                  float v);
  void triangle(uint32_t a, uint32_t b, uint32_t c);
  // Corners in order around the quad.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

 private:
  platform::Mesh& mesh_;
};

}  // namespace content
