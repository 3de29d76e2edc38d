#pragma once
// Low-poly solids appended to one Mesh: boxes and other eight-cornered blocks, tubes and cones,
// ellipsoids and tori, each in one vertex colour. Every face turns its front outward (normals
// point away from the solid), so a part needs no care about winding; blocks are flat shaded,
// round parts smooth.

#include <array>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace content {

class ModelKit {
 public:
  explicit ModelKit(platform::Mesh& mesh) : mesh_(mesh) {}

  // Corners 0-3 go round the bottom, 4-7 round the top, corner i + 4 above corner i.
  void block(const std::array<platform::Vec3, 8>& corners, platform::Color color);
  void box(platform::Vec3 centre, platform::Vec3 size, platform::Color color);
  // A box whose top face is `topScale` (x, z) of its bottom and shifted by `topShift` (x, z).
  void taperedBox(platform::Vec3 centre, platform::Vec3 size, float topScaleX, float topScaleZ,
                  float topShiftZ, platform::Color color);
  // A tube from `a` to `b` whose radius goes from ra to rb (rb = 0: a cone), closed at both ends.
  void tube(platform::Vec3 a, platform::Vec3 b, float ra, float rb, int sides,
            platform::Color color);
  void ellipsoid(platform::Vec3 centre, platform::Vec3 radii, int rings, int sides,
                 platform::Color color);
  // A ring round `axis` through `centre`: `major` to the middle of the tube, `minor` its radius.
  void torus(platform::Vec3 centre, platform::Vec3 axis, float major, float minor, int segments,
             int sides, platform::Color color);
  // A flat face, both sides drawn; corners in order round it.
  void panel(const std::array<platform::Vec3, 4>& corners, platform::Color color);

 private:
  uint32_t vertex(platform::Vec3 p, platform::Vec3 n, platform::Color c);
  // A triangle turned so that its front faces along `outward`.
  void face(uint32_t a, uint32_t b, uint32_t c, platform::Vec3 outward);
  platform::Mesh& mesh_;
};

// Two unit vectors square to `axis` and to each other.
void basisAround(platform::Vec3 axis, platform::Vec3* u, platform::Vec3* v);

}  // namespace content
