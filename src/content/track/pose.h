#pragma once
// A place on the track and how the road is oriented there.

#include <cmath>

#include "platform/core/math.h"

namespace content {

struct Pose {
  float distance = 0;       // along the lap from the start line, 0 <= distance < lap length
  platform::Vec3 position;  // on the road surface
  platform::Vec3 forward = platform::Vec3::forward();  // along the lap, pitched with the grade
  platform::Vec3 right = platform::Vec3::right();      // across the surface, tilted by banking
  platform::Vec3 up = platform::Vec3::up();            // surface normal
  float width = 0;                                     // road width
  float bankDegrees = 0;                               // positive: the right edge is lower

  platform::Quat rotation() const { return platform::Quat::lookRotation(forward, up); }
  // Compass heading in degrees, the same as Quat::euler's heading.
  float headingDegrees() const { return std::atan2(forward.x, forward.z) * platform::kRadToDeg; }
  // The same pose moved `across` metres to the right (negative: left) along the surface.
  Pose shifted(float across) const {
    Pose p = *this;
    p.position += right * across;
    return p;
  }
};

}  // namespace content
