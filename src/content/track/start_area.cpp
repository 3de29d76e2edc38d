#include "content/track/start_area.h"

#include <cmath>

#include "content/track/centre_line.h"
#include "content/track/road_profile.h"

namespace content {

namespace {

constexpr float kFinishFirst = 25;        // metres after the line
constexpr float kFinishSpacing = 4;       // a parked bike is about 2 m long
constexpr float kFirstBendTurn = 0.5f;    // radians of turning that make a bend
constexpr float kFirstBendSearch = 1000;  // metres

// +1 when the first bend after the line turns right, -1 when left (or there is none).
float firstBendSide(const CentreLine& line) {
  float turned = 0;
  for (const CentreLineSample& s : line.samples()) {
    if (s.distance > kFirstBendSearch) break;
    turned += s.curvature * line.sampleSpacing();
    if (std::fabs(turned) > kFirstBendTurn) return turned > 0 ? 1.0f : -1.0f;
  }
  return -1.0f;
}

}  // namespace

float gridLength(int slots, const GridRules& rules) {
  const int rows = (slots + 1) / 2;
  return rules.firstRow + (rows - 1) * rules.rowSpacing + (slots > 1 ? rules.stagger : 0);
}

std::vector<Pose> startGrid(const CentreLine& line, int slots, const GridRules& rules) {
  const float poleSide = firstBendSide(line);
  std::vector<Pose> grid;
  for (int i = 0; i < slots; ++i) {
    const int row = i / 2, column = i % 2;
    const float behind = rules.firstRow + row * rules.rowSpacing + column * rules.stagger;
    const float across = (column == 0 ? poleSide : -poleSide) * line.roadWidth() / 4;
    grid.push_back(line.poseAt(-behind).shifted(across));
  }
  return grid;
}

float finishLength(int slots) {
  return kFinishFirst + (slots - 1) * kFinishSpacing;
}

std::vector<Pose> finishSlots(const CentreLine& line, int slots) {
  using namespace road_profile;
  const float across = line.roadWidth() / 2 + kKerbWidth + kShoulderWidth / 2;
  std::vector<Pose> out;
  for (int i = 0; i < slots; ++i) {
    Pose p = line.poseAt(kFinishFirst + i * kFinishSpacing).shifted(across);
    p.position += p.up * kKerbHeight;
    out.push_back(p);
  }
  return out;
}

}  // namespace content
