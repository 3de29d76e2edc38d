#pragma once
// A wall along one edge of the road: inner face, top and an outer face reaching down to the
// ground, closed around the lap.

#include <vector>

#include "platform/render/mesh.h"

namespace content {

class CentreLine;
class GroundGrid;

enum class Side { left, right };

platform::Mesh barrierMesh(const CentreLine& line, const std::vector<float>& rings, Side side,
                           const GroundGrid& ground, float height);

}  // namespace content
