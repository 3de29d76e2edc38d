#pragma once
// Stretches where a rider should brake: from a little before each tight bend to its apex.

#include <vector>

#include "platform/core/math.h"

namespace content {

class CentreLine;

struct BrakeZoneRules {
  float tightRadius = 70;  // a bend tighter than this needs braking
  float lead = 50;         // the zone starts this far before the bend
  float mergeGap = 20;     // tight parts closer than this are one bend
};

struct BrakeZone {
  float start = 0;  // distances along the lap; a zone may run across the start line
  float apex = 0;   // where it ends: the tightest point of the bend
  float length = 0;
  float width = 0;
  float minRadius = 0;
  platform::Vec3 centre;     // halfway along the zone, on the centre line
  float headingDegrees = 0;  // of the track at the centre

  bool contains(float distance, float lapLength) const;
};

// None when no bend is tight, or when the whole lap is one bend (nowhere to brake from).
std::vector<BrakeZone> findBrakeZones(const CentreLine& line, const BrakeZoneRules& rules = {});

}  // namespace content
