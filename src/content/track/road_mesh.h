#pragma once
// The drivable strip: asphalt, a kerb rising outward on each side and a flat verge up to the
// barriers, banked and pitched with the centre line.

#include <vector>

#include "platform/render/mesh.h"

namespace content {

class CentreLine;

// `rings`: cross-section distances from ringDistances().
platform::Mesh roadMesh(const CentreLine& line, const std::vector<float>& rings);

}  // namespace content
