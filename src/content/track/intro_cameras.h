#pragma once
// Camera placements for the race intro, each looking at the start grid.

#include <vector>

#include "content/track/pose.h"

namespace content {

class CentreLine;

struct CameraView {
  platform::Vec3 position;
  platform::Vec3 target;    // what it looks at
  platform::Quat rotation;  // forward points at the target
};

// Four views around the grid at different heights: ahead high, left low, right, behind high.
std::vector<CameraView> introCameras(const CentreLine& line, const std::vector<Pose>& grid);

}  // namespace content
