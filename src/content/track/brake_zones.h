#pragma once
// Stretches where a rider should brake: from far enough before each tight bend that a bike
// arriving flat out can slow to the bend's speed, to the bend's apex. A zone is laid as a chain of
// short pieces that follow the road, with gaps between them so a bike is never in two at once.

#include <vector>

#include "platform/core/math.h"

namespace content {

class CentreLine;

struct BrakeZoneRules {
  float tightRadius = 70;    // a bend tighter than this needs braking
  float lead = 50;           // the zone starts at least this far before the bend
  float mergeGap = 20;       // tight parts closer than this are one bend
  float approachSpeed = 65;  // m/s: a bike flat out, a little over where its motor cuts out
  // m/s² planned on the way in: a shut throttle sheds about 3.5 on the flat, and the riders
  // take the bend itself somewhat over its speed (tuned in the balance races).
  float slowing = 8;
};

// The speed a bend of this radius is taken at (about 7 m/s² of cornering), in the game's speed
// units.
float brakeZoneTargetSpeed(float radius);

struct BrakeZone {
  float start = 0;  // distances along the lap; a zone may run across the start line
  float apex = 0;   // where it ends: the tightest point of the bend
  float length = 0;
  float width = 0;
  float minRadius = 0;
  float targetSpeed = 0;     // game speed units, from minRadius
  platform::Vec3 centre;     // halfway along the zone, on the centre line
  float headingDegrees = 0;  // of the track at the centre

  bool contains(float distance, float lapLength) const;
};

// One straight piece of a zone: `length` metres from `start` along the lap.
struct BrakeZonePiece {
  float start = 0;
  float length = 0;
  platform::Vec3 centre;  // on the centre line halfway along
  float headingDegrees = 0;
};

// The zone cut into pieces at most `maxLength` long with `gap` metres between them; the last ends
// at the apex. A straight piece stays on a bend's road as long as it is short.
std::vector<BrakeZonePiece> brakeZonePieces(const BrakeZone& zone, const CentreLine& line,
                                            float maxLength = 30, float gap = 4);

// None when no bend is tight, or when the whole lap is one bend (nowhere to brake from).
std::vector<BrakeZone> findBrakeZones(const CentreLine& line, const BrakeZoneRules& rules = {});

}  // namespace content
