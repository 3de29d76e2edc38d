#pragma once
// Where bikes stand before and after a race: the start grid behind the line and the parking
// slots on the right verge after it.

#include <vector>

#include "content/track/pose.h"

namespace content {

class CentreLine;

struct GridRules {
  float firstRow = 6;    // metres from the line to the pole slot
  float rowSpacing = 8;  // between rows
  float stagger = 4;     // the second column stands this much further back
};

// Two staggered columns facing along the lap; slot 0 is pole, on the inside of the first bend.
std::vector<Pose> startGrid(const CentreLine& line, int slots, const GridRules& rules = {});
// How far behind the line the grid reaches.
float gridLength(int slots, const GridRules& rules = {});

// Single file on the right verge, starting a little after the line.
std::vector<Pose> finishSlots(const CentreLine& line, int slots);
// How far after the line the finish slots reach.
float finishLength(int slots);

}  // namespace content
