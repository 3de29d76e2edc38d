/*
 * Works out the local box around a mesh, which MeshRenderer::bounds then places in the world.
 */
#include "platform/render/mesh_filter.h"

#include <algorithm>

namespace platform {

Bounds MeshFilter::localBounds() const {
  if (!mesh || mesh->vertices.empty()) return {};
  // Starting from a real vertex keeps the origin out of the box.
  Vec3 lo = mesh->vertices.front(), hi = lo;
  for (Vec3 v : mesh->vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  return Bounds::fromMinMax(lo, hi);
}

}  // namespace platform
