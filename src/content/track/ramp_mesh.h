#pragma once
// A jump: a wedge on the road surface rising along the lap, with a sheer back face.

#include "platform/render/mesh.h"

namespace content {

class CentreLine;
struct RampPlan;

platform::Mesh rampMesh(const CentreLine& line, const RampPlan& ramp);

// Height of the ramp's top above the road at a distance along the lap; 0 off the ramp.
float rampHeightAt(const CentreLine& line, const RampPlan& ramp, float distance);

}  // namespace content
