#pragma once
// Everything the game needs from a track file: the measured centre line, the meshes, and the
// race layout (waypoints, brake zones, start grid, finish slots, intro cameras).

#include <vector>

#include "content/track/brake_zones.h"
#include "content/track/centre_line.h"
#include "content/track/ground_grid.h"
#include "content/track/intro_cameras.h"
#include "content/track/track_plan.h"
#include "content/track/waypoints.h"
#include "platform/render/mesh.h"

namespace content {

struct TrackGeometry {
  TrackPlan plan;
  CentreLine centreLine;
  GroundGrid groundGrid;

  platform::Mesh road;
  platform::Mesh leftBarrier, rightBarrier;
  platform::Mesh ground;
  std::vector<platform::Mesh> ramps;  // one per ramp of the file, in order

  std::vector<Waypoint> waypoints;
  std::vector<BrakeZone> brakeZones;
  std::vector<Pose> grid;         // slot 0 is pole
  std::vector<Pose> finishSlots;  // as many as grid slots
  std::vector<CameraView> cameraViews;

  float lapLength() const { return centreLine.lapLength(); }
  Pose poseAt(float distance) const { return centreLine.poseAt(distance); }
  float distanceOf(platform::Vec3 p) const { return centreLine.distanceOf(p); }
  float curvatureAt(float distance) const { return centreLine.curvatureAt(distance); }
  float radiusAt(float distance) const { return centreLine.radiusAt(distance); }

  size_t barrierTriangles() const {
    return leftBarrier.triangleCount() + rightBarrier.triangleCount();
  }
  size_t rampTriangles() const;
  size_t triangleCount() const {
    return road.triangleCount() + barrierTriangles() + ground.triangleCount() + rampTriangles();
  }
};

TrackGeometry build(const TrackPlan& plan);

}  // namespace content
