#pragma once
// `kestrova --bench-frames`: a race with the autopilot, drawn offscreen, every frame timed on the
// wall clock including a glFinish, so the figures are what a player's frame costs.

#include <iosfwd>
#include <vector>

#include "app/game/game_options.h"

namespace game {

struct FrameFigures {
  int level = 0;
  int width = 0, height = 0;
  int frames = 0;
  double medianMs = 0, p95Ms = 0, p99Ms = 0, maxMs = 0;
  double meanTriangles = 0, meanDrawCalls = 0;
  int maxTriangles = 0, maxDrawCalls = 0;
  // Of the frames' wall time, the game's own work (the frame without drawing and waiting for it).
  double simulationShare = 0;
  double loadSeconds = 0;
};

// The nearest-rank percentile (0..100) of the samples; 0 when there are none.
double percentile(std::vector<double> samples, double p);

FrameFigures benchFrames(const GameOptions& options);
void printFigures(const FrameFigures& f, bool json, std::ostream& out);

}  // namespace game
