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

  const std::vector<float> rings = ringDistances(line);
  t.groundGrid = GroundGrid::around(line);
  t.road = roadMesh(line, rings);
  t.leftBarrier = barrierMesh(line, rings, Side::left, t.groundGrid, plan.barrierHeight);
  t.rightBarrier = barrierMesh(line, rings, Side::right, t.groundGrid, plan.barrierHeight);
  const platform::Color grass = plan.style == TrackStyle::coast
                                    ? platform::Color{0.55f, 0.62f, 0.35f, 1}
                                    : platform::Color{0.25f, 0.4f, 0.2f, 1};
  t.ground = t.groundGrid.mesh(grass);
  for (const RampPlan& r : plan.ramps) t.ramps.push_back(rampMesh(line, r));

  t.waypoints = placeWaypoints(line, plan.waypointSpacing);
  t.brakeZones = findBrakeZones(line);
  t.grid = startGrid(line, plan.gridSlots);
  t.finishSlots = finishSlots(line, plan.gridSlots);
  t.cameraViews = introCameras(line, t.grid);
  return t;
}

}  // namespace content
