/*
 * Runs one race offscreen and reduces its frame times to summary figures. benchFrames sets up the
 * engine, the draw clock and the front end in a fixed order, loads the race, then steps frames
 * until the race clock is done or the engine is asked to quit. percentile condenses the samples,
 * and printFigures writes the result as JSON or prose.
 */
#include "app/game/frame_bench.h"

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

#include "app/game/draw_clock.h"
#include "app/game/front_end.h"
#include "app/game/race_clock.h"
#include "app/game/race_pilot.h"
#include "app/game/race_session.h"
#include "app/sim/scratch_dir.h"
#include "platform/core/engine.h"
#include "platform/render/gl/gl_renderer.h"

namespace game {

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // With 10 samples, p 95 gives ceil(9.5) = 10, so index 9, the largest; p 50 gives rank 5, index
  // 4.
  const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * samples.size());
  // Rank 0 comes from p 0 and takes the smallest sample; without the test the unsigned 0 - 1 would
  // wrap and end up at the largest.
  const size_t i = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
  return samples[std::min(i, samples.size() - 1)];
}

FrameFigures benchFrames(const GameOptions& options) {
  using Clock = std::chrono::steady_clock;
  // Must come before FrontEnd opens the window, since the driver is chosen through the
  // environment.
  useOffscreenDriver();
  sim::ScratchDir data(options.dataDir);
  platform::Engine engine(platform::EngineOptions{options.seed, data.path()});
  const platform::WindowOptions w = offscreenWindow(options.width, options.height);
  const auto loadStart = Clock::now();
  // The front end's constructor adds the drawing module, so the clock's two modules have to be
  // added on either side of it.
  DrawClock clock(engine);
  FrontEnd frontEnd(engine, w);
  clock.closeAfterRenderer(engine);
  FrameFigures f;
  f.level = options.level > 0 ? options.level : 1;
  f.width = frontEnd.window().width();
  f.height = frontEnd.window().height();
  loadRace(engine, options.contentRoot, f.level);
  // Includes opening the window and the renderer, but not building the engine.
  f.loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
  RacePilot pilot(engine);

  std::vector<double> ms;
  double wall = 0, simulating = 0, triangles = 0, calls = 0;
  const RaceClock race(engine, options.seconds);
  while (!race.done() && !engine.quitRequested()) {
    const auto start = Clock::now();
    frontEnd.pumpEvents();
    engine.frame();
    // Taken before finish(), so it covers the engine's frame alone; s below also includes the
    // finish and the swap.
    const double framed = std::chrono::duration<double>(Clock::now() - start).count();
    frontEnd.renderer().finish();
    frontEnd.present();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    // Runs after s is taken, which keeps this call out of the frame's time.
    pilot.afterFrame();
    ms.push_back(s * 1000);
    wall += s;
    // The game's own work: the frame without its draw step; waiting for the rasteriser
    // (glFinish) and the swap count as drawing.
    simulating += std::max(0.0, framed - clock.lastDraw());
    const auto stats = frontEnd.renderer().lastFrame();
    triangles += stats.triangles;
    calls += stats.drawCalls;
    f.maxTriangles = std::max(f.maxTriangles, stats.triangles);
    f.maxDrawCalls = std::max(f.maxDrawCalls, stats.drawCalls);
  }
  f.frames = static_cast<int>(ms.size());
  // max_element and the divisions below need at least one sample.
  if (f.frames == 0) return f;
  f.medianMs = percentile(ms, 50);
  f.p95Ms = percentile(ms, 95);
  f.p99Ms = percentile(ms, 99);
  f.maxMs = *std::max_element(ms.begin(), ms.end());
  f.meanTriangles = triangles / f.frames;
  f.meanDrawCalls = calls / f.frames;
  f.simulationShare = wall > 0 ? simulating / wall : 0;
  return f;
}

void printFigures(const FrameFigures& f, bool json, std::ostream& out) {
  if (json) {
    // Doubled braces are fmt's escape for a literal one.
    out << fmt::format(
        "{{\"level\": {}, \"width\": {}, \"height\": {}, \"frames\": {}, \"median_ms\": {:.2f}, "
        "\"p95_ms\": {:.2f}, \"p99_ms\": {:.2f}, \"max_ms\": {:.2f}, \"triangles\": {:.0f}, "
        "\"max_triangles\": {}, \"draw_calls\": {:.1f}, \"max_draw_calls\": {}, "
        "\"simulation_share\": {:.3f}, \"load_s\": {:.3f}}}\n",
        f.level, f.width, f.height, f.frames, f.medianMs, f.p95Ms, f.p99Ms, f.maxMs,
        f.meanTriangles, f.maxTriangles, f.meanDrawCalls, f.maxDrawCalls, f.simulationShare,
        f.loadSeconds);
    return;
  }
  out << fmt::format(
      "level {} at {}x{}: {} frames, median {:.2f} ms, 95th {:.2f} ms, 99th {:.2f} ms, max "
      "{:.2f} ms\n  {:.0f} triangles and {:.1f} draw calls a frame (max {} and {}); the "
      "simulation is {:.1f} % of the frame; loading took {:.2f} s\n",
      f.level, f.width, f.height, f.frames, f.medianMs, f.p95Ms, f.p99Ms, f.maxMs, f.meanTriangles,
      f.meanDrawCalls, f.maxTriangles, f.maxDrawCalls, f.simulationShare * 100, f.loadSeconds);
}

}  // namespace game
