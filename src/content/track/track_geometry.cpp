/*
 * Builds a track's meshes and race layout from its plan in order of dependence. The centre line
 * comes first because every later step measures along it; the ground grid must exist before the
 * barriers, and the start grid before the intro cameras. The result keeps its own copy of the
 * plan, which the scenery code reads later.
 */
#include "content/track/track_geometry.h"

#include "content/track/barrier_mesh.h"
#include "content/track/ramp_mesh.h"
#include "content/track/ring_spacing.h"
#include "content/track/road_mesh.h"
#include "content/track/start_area.h"

namespace content {

size_t TrackGeometry::rampTriangles() const {
  size_t n = 0;
  for (const platform::Mesh& m : ramps) n += m.triangleCount();
  return n;
}

TrackGeometry build(const TrackPlan& plan) {
  TrackGeometry t;
  t.plan = plan;
  t.centreLine = CentreLine(plan.points, plan.roadWidth, plan.maxBankingDegrees);
  const CentreLine& line = t.centreLine;

  // The road and both barriers get the same rings, so their cross-sections lie at the same
  // distances and their edges can meet along bends.
  const std::vector<float> rings = ringDistances(line);
  t.groundGrid = GroundGrid::around(line);
  t.road = roadMesh(line, rings);
  t.leftBarrier = barrierMesh(line, rings, Side::left, t.groundGrid, plan.barrierHeight);
  t.rightBarrier = barrierMesh(line, rings, Side::right, t.groundGrid, plan.barrierHeight);
  // Coast: dry grass by the road down to sand at the shore; forest: meadow into dark woods.
  const GroundPalette palette =
      plan.style == TrackStyle::coast
          ? GroundPalette{{0.55f, 0.62f, 0.35f, 1},
                          {0.86f, 0.79f, 0.58f, 1},
                          {0.7f, 0.68f, 0.42f, 1}}
          : GroundPalette{{0.3f, 0.48f, 0.22f, 1}, {0.16f, 0.3f, 0.14f, 1}, {0.4f, 0.36f, 0.2f, 1}};
  t.ground = t.groundGrid.mesh(palette);
  for (const RampPlan& r : plan.ramps) t.ramps.push_back(rampMesh(line, r));

  t.waypoints = placeWaypoints(line, plan.waypointSpacing);
  t.brakeZones = findBrakeZones(line);
  t.grid = startGrid(line, plan.gridSlots);
  t.finishSlots = finishSlots(line, plan.gridSlots);
  t.cameraViews = introCameras(line, t.grid);
  return t;
}

}  // namespace content
