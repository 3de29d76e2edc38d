/*
 * Places the intro cameras relative to the start grid. The grid's average position becomes the
 * shared target, and its distance along the lap is the origin from which each placement is
 * measured.
 */
#include "content/track/intro_cameras.h"

#include "content/track/centre_line.h"
#include "content/track/road_profile.h"

namespace content {

using platform::Vec3;

namespace {

constexpr float kRiderHeight = 0.8f;

struct Placement {
  float along;   // metres from the middle of the grid, forward positive
  float across;  // in road widths, right positive
  float height;  // metres above the road
};

}  // namespace

std::vector<CameraView> introCameras(const CentreLine& line, const std::vector<Pose>& grid) {
  if (grid.empty()) return {};
  Vec3 centre;
  for (const Pose& p : grid) centre += p.position;
  centre = centre / static_cast<float>(grid.size());
  const float middle = line.distanceOf(centre);
  const Vec3 target = centre + Vec3::up() * kRiderHeight;
  const float gridSpan = line.separation(grid.front().distance, grid.back().distance);
  // In road widths, since across is multiplied by the width later: a 10 m road with a 1 m kerb
  // gives 0.6, which is 6 m from the centre line.
  const float inside = 0.5f + road_profile::kKerbWidth / line.roadWidth();  // on the left kerb

  // For a 40 m grid the views stand 40 m and 10 m ahead of its middle, then 10 m and 45 m behind.
  const Placement placements[] = {
      {gridSpan / 2 + 20, 0.0f, 9.0f},
      {gridSpan / 4, -inside, 1.6f},
      {-gridSpan / 4, 0.9f, 4.5f},
      {-gridSpan / 2 - 25, 0.2f, 14.0f},
  };
  std::vector<CameraView> views;
  for (const Placement& at : placements) {
    const Pose p = line.poseAt(middle + at.along).shifted(at.across * line.roadWidth());
    CameraView v;
    v.position = p.position + Vec3::up() * at.height;
    v.target = target;
    v.rotation = platform::Quat::lookRotation(target - v.position);
    views.push_back(v);
  }
  return views;
}

}  // namespace content
