#pragma once
// The lap's centre line measured by distance: an arc-length table over the spline, samples
// every ~2 m with curvature and banking, and poses at any distance.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "content/track/centripetal_spline.h"
#include "content/track/pose.h"

namespace content {

struct CentreLineSample {
  float distance = 0;
  platform::Vec3 position;
  platform::Vec3 forward;
  float curvature = 0;             // 1/m, positive turning right
  float smoothCurvature = 0;       // averaged over ~20 m, for banking and braking
  float automaticBankDegrees = 0;  // from the curvature alone
  float bankDegrees = 0;
};

struct ControlPoint;

class CentreLine {
 public:
  CentreLine() = default;
  CentreLine(const std::vector<ControlPoint>& points, float roadWidth, float maxBankDegrees);

  float lapLength() const { return lapLength_; }
  float roadWidth() const { return roadWidth_; }
  // Any distance, wrapped into the lap.
  Pose poseAt(float distance) const;
  // Distance along the lap of the centre-line point nearest to p.
  float distanceOf(platform::Vec3 p) const;
  float curvatureAt(float distance) const;
  // Infinite on a straight.
  float radiusAt(float distance) const;
  float wrap(float distance) const;
  // Shortest way between two distances around the lap.
  float separation(float a, float b) const;

  size_t pointCount() const { return pointDistances_.size(); }
  float pointDistance(size_t index) const { return pointDistances_.at(index); }
  // The control point nearest a distance along the lap.
  size_t nearestPoint(float distance) const;

  const std::vector<CentreLineSample>& samples() const { return samples_; }
  float sampleSpacing() const { return sampleSpacing_; }
  const ClosedCentripetalSpline& spline() const { return spline_; }

 private:
  struct TableEntry {
    double distance;
    uint32_t segment;
    float u;
  };
  void buildTable();
  void buildSamples(const std::vector<ControlPoint>& points, float maxBankDegrees);
  // Segment and parameter at a wrapped distance.
  std::pair<size_t, float> locate(float distance) const;
  float interpolate(float distance, float CentreLineSample::*member) const;
  float bankAt(float distance, float automatic) const;

  ClosedCentripetalSpline spline_;
  std::vector<TableEntry> table_;
  std::vector<float> pointDistances_;
  std::vector<std::optional<float>> pointBanks_;
  std::vector<CentreLineSample> samples_;
  float lapLength_ = 0;
  float sampleSpacing_ = 2;
  float roadWidth_ = 0;
};

}  // namespace content
