// The centre line: spline, arc length, poses, curvature and banking, and the geometry checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/track/centre_line.h"
#include "content/track/track_geometry.h"
#include "content/track/track_plan.h"
#include "content/track/track_validation.h"
#include "crowding_reference.h"

using content::CentreLine;
using content::ControlPoint;
using content::TrackPlan;
using platform::Vec3;

namespace {

// A stadium: straights along z joined by two half circles, run clockwise seen from above
// (every bend turns right); the start line is halfway up the left straight.
std::vector<ControlPoint> stadium(float straight = 400, float radius = 35, float elevation = 0) {
  // Other tests rely on the order of these 23 points: 0 is the start, 1 lies on the left straight,
  // 2 to 10 form the first half circle with its apex at 6, 11 and 12 are the ends of the right
  // straight, 13 to 21 form the second half circle, and 22 leads back to the start. Adding or
  // removing a point shifts those indexes.
  std::vector<ControlPoint> p;
  const float h = straight / 2;
  p.push_back({-radius, 0, 0});
  // The points 25 m short of each bend hold the spline straight up to the bend. Only points 1 to
  // 11 are raised, so the lap climbs on the left straight and comes down on the right one.
  p.push_back({-radius, h - 25, elevation});
  for (int i = 0; i <= 8; ++i) {
    // The angle runs from pi down to 0, which goes from the left side over the top to the right.
    // At i = 4 it is pi / 2, giving x = 0 and z = h + radius, the apex.
    const float a = platform::kPi * (1 - i / 8.0f);
    p.push_back({radius * std::cos(a), h + radius * std::sin(a), elevation});
  }
  p.push_back({radius, h - 25, elevation});
  p.push_back({radius, -h + 25, 0});
  for (int i = 0; i <= 8; ++i) {
    const float a = -platform::kPi * i / 8.0f;
    p.push_back({radius * std::cos(a), -h + radius * std::sin(a), 0});
  }
  p.push_back({-radius, -h + 25, 0});
  return p;
}

// Evenly spaced points starting at (-radius, 0). The height follows a sine: up to elevation a
// quarter of the way round, down to -elevation at three quarters, and 0 at the start.
std::vector<ControlPoint> circle(float radius, int count, float elevation = 0) {
  std::vector<ControlPoint> p;
  for (int i = 0; i < count; ++i) {
    const float a = 2 * platform::kPi * i / count;
    // Clockwise seen from above: heading increases, every bend turns right.
    p.push_back({-radius * std::cos(a), radius * std::sin(a), elevation * std::sin(a)});
  }
  return p;
}

// Flipping x turns every right-hand bend into a left-hand one while keeping lengths and radii,
// which tests use to check signs. The list is taken by value, so the caller's points stay as they
// were.
std::vector<ControlPoint> mirrored(std::vector<ControlPoint> p) {
  for (ControlPoint& c : p) c.x = -c.x;
  return p;
}

// Control points store x, z and elevation; in world space the elevation is y.
Vec3 at(const ControlPoint& c) {
  return {c.x, c.elevation, c.z};
}

void expectNear(Vec3 a, Vec3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(TrackSpline, PassesThroughEveryControlPoint) {
  // Raised points are used so that the height is tested along with x and z.
  const auto points = stadium(400, 35, 6);
  const CentreLine line(points, 12, 8);
  ASSERT_EQ(line.pointCount(), points.size());
  EXPECT_EQ(line.pointDistance(0), 0.0f);
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    expectNear(line.spline().position(i, 0), at(points[i]), 1e-4f);
    // The same point reached by distance along the lap instead of by segment number. This goes
    // through the arc length conversion, hence the looser tolerance.
    expectNear(line.poseAt(line.pointDistance(i)).position, at(points[i]), 2e-3f);
    // The index is unsigned, so i - 1 would wrap round at the first point.
    if (i > 0) {
      EXPECT_GT(line.pointDistance(i), line.pointDistance(i - 1));
    }
  }
}

TEST(TrackSpline, JoinsWithoutKinksIncludingTheSeam) {
  // Seven points on a hilly circle are far apart, so a poor join between segments would show
  // clearly.
  const auto points = circle(150, 7, 10);
  const CentreLine line(points, 12, 8);
  const auto& spline = line.spline();
  const size_t n = spline.segmentCount();
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const size_t next = (i + 1) % n;  // the last segment meets the first at the start line
    expectNear(spline.position(i, 1), spline.position(next, 0), 1e-3f);
    EXPECT_LT(platform::angleBetween(spline.derivative(i, 1), spline.derivative(next, 0)), 0.05f);
  }
  // Poses either side of the start line agree too.
  const content::Pose before = line.poseAt(line.lapLength() - 0.01f), after = line.poseAt(0.01f);
  // The two places are 0.02 m apart along the lap, so 0.03 allows for that gap and little more; a
  // jump at the start line would exceed it.
  EXPECT_LT(platform::distance(before.position, after.position), 0.03f);
  EXPECT_LT(platform::angleBetween(before.forward, after.forward), 0.1f);
}

TEST(TrackCentreLine, ArcLengthIsTheSumOfSmallSteps) {
  // Holds a line whose lap length is compared with the sum of its chords and, where a formula
  // gives it, with the exact length.
  struct Case {
    const char* name;
    std::vector<ControlPoint> points;
    float expected;  // 0: only the sum is known
  };
  const Case cases[] = {
      {"circle", circle(100, 16), 2 * platform::kPi * 100},
      {"stadium", stadium(400, 35), 0},
      {"hilly circle", circle(200, 9, 15), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CentreLine line(c.points, 12, 8);
    const int steps = 5000;
    // Summed in double, because adding 5000 small steps in float would lose precision that the
    // check needs. The last step ends at lapLength, which wraps to the start, so the sum closes
    // the loop.
    double sum = 0;
    for (int k = 0; k < steps; ++k)
      sum += platform::distance(line.poseAt(line.lapLength() * k / steps).position,
                                line.poseAt(line.lapLength() * (k + 1) / steps).position);
    EXPECT_NEAR(sum, line.lapLength(), line.lapLength() * 2e-4);
    if (c.expected > 0) {
      // The spline only approximates the circle between its 16 points, so half a percent is
      // allowed: about 3.1 m on a lap of 628 m.
      EXPECT_NEAR(line.lapLength(), c.expected, c.expected * 5e-3);
    }
    // Count times spacing gives the whole lap, so the samples are even and the start is not
    // repeated at the end.
    EXPECT_NEAR(line.samples().size() * line.sampleSpacing(), line.lapLength(), 1e-2);
  }
}

TEST(TrackCentreLine, PosesWrapAroundTheLap) {
  const CentreLine line(stadium(), 12, 8);
  const float lap = line.lapLength();
  for (float d : {0.0f, 13.7f, lap / 2, lap - 1}) {
    SCOPED_TRACE(d);
    const content::Pose base = line.poseAt(d);
    // Covers one lap ahead, a negative distance and several laps at once. All have to come back to
    // the same place.
    for (float shifted : {d + lap, d - lap, d + 3 * lap}) {
      const content::Pose p = line.poseAt(shifted);
      expectNear(p.position, base.position, 0.02f);
      expectNear(p.forward, base.forward, 1e-3f);
      EXPECT_NEAR(p.distance, base.distance, 0.02f);
      EXPECT_GE(p.distance, 0.0f);
      // The range is half open: a distance of exactly one lap reads as 0, not as the lap length.
      EXPECT_LT(p.distance, lap);
    }
  }
}

TEST(TrackCentreLine, FrameFollowsTheLineAndBanksIntoBends) {
  const CentreLine line(stadium(400, 35, 10), 12, 8);
  // The same line with a banking limit of 0, to tell what banking adds from what the slope does.
  const CentreLine flat(stadium(400, 35, 10), 12, 0);
  for (float d = 0; d < line.lapLength(); d += 17.3f) {
    SCOPED_TRACE(d);
    const content::Pose p = line.poseAt(d);
    // A direction measured from positions 0.1 m apart, independent of the forward vector it
    // checks. Close to the start one of the two distances is negative or past the lap, and relies
    // on wrapping.
    const Vec3 tangent = (line.poseAt(d + 0.05f).position - line.poseAt(d - 0.05f).position) / 0.1f;
    EXPECT_LT(platform::angleBetween(p.forward, tangent), 0.2f);
    EXPECT_NEAR(p.forward.magnitude(), 1, 1e-4);
    EXPECT_NEAR(platform::dot(p.right, p.forward), 0, 1e-4);
    EXPECT_NEAR(platform::dot(p.up, p.forward), 0, 1e-4);
    EXPECT_NEAR(platform::dot(p.up, p.right), 0, 1e-4);
    expectNear(platform::cross(p.forward, p.right), p.up, 1e-4f);  // as lookRotation builds it
    EXPECT_LE(std::fabs(p.bankDegrees), 8.0f + 1e-4f);
    const content::Pose level = flat.poseAt(d);
    EXPECT_NEAR(level.right.y, 0, 1e-5) << "unbanked right is horizontal, even on a slope";
    EXPECT_EQ(level.bankDegrees, 0);
  }
  // Right-hand bends: the right edge is lower and up leans toward the bend's centre.
  const float apex = line.pointDistance(6);  // top of the first half circle
  const content::Pose p = line.poseAt(apex);
  // A 35 m bend is sharp enough to reach the full limit of 8 degrees.
  EXPECT_NEAR(p.bankDegrees, 8, 0.5);
  EXPECT_LT(p.right.y, 0);
  // The half circle is centred on x = 0, z = 200, half the 400 m straight. Taking the height of
  // the pose itself leaves only the sideways lean in the product.
  EXPECT_GT(platform::dot(p.up, Vec3(0, p.position.y, 200) - p.position), 0);
  const float midStraight = (line.pointDistance(11) + line.pointDistance(12)) / 2;
  EXPECT_NEAR(line.poseAt(midStraight).bankDegrees, 0, 0.2);

  // Mirroring leaves the centre at x = 0, so the same centre serves for the left-hand bend; the
  // bank angle and the height of the right edge change sign.
  const CentreLine left(mirrored(stadium()), 12, 8);
  const content::Pose q = left.poseAt(left.pointDistance(6));
  EXPECT_NEAR(q.bankDegrees, -8, 0.5);
  EXPECT_GT(q.right.y, 0);
  EXPECT_GT(platform::dot(q.up, Vec3(0, q.position.y, 200) - q.position), 0);
}

TEST(TrackCentreLine, BankingOfAPointOverridesTheAutomaticOne) {
  auto points = stadium();
  points[6].bankDegrees = 12;   // steeper than the automatic cap
  points[12].bankDegrees = -3;  // on the straight, against the next bend
  const CentreLine line(points, 12, 8);
  EXPECT_NEAR(line.poseAt(line.pointDistance(6)).bankDegrees, 12, 1e-3);
  EXPECT_NEAR(line.poseAt(line.pointDistance(12)).bankDegrees, -3, 1e-3);
  // Halfway to a neighbour without one, half of each.
  const float mid = (line.pointDistance(6) + line.pointDistance(7)) / 2;
  const CentreLine automatic(stadium(), 12, 8);
  // At the midpoint the given 12 degrees and the automatic value count equally. If the automatic
  // bank there is 8, the result should be about (12 + 8) / 2 = 10.
  EXPECT_NEAR(line.poseAt(mid).bankDegrees, (12 + automatic.poseAt(mid).bankDegrees) / 2, 0.3);
}

TEST(TrackCentreLine, CurvatureAndRadius) {
  const CentreLine round(circle(100, 32), 12, 8);
  for (float d = 0; d < round.lapLength(); d += 31) {
    EXPECT_NEAR(round.radiusAt(d), 100, 3) << d;
    EXPECT_GT(round.curvatureAt(d), 0) << "clockwise turns right";
  }
  // The sign of the curvature gives the side: positive for right-hand bends, negative for
  // left-hand ones. The radius says how tight a bend is.
  const CentreLine left(mirrored(circle(100, 16)), 12, 8);
  EXPECT_LT(left.curvatureAt(50), 0);
  const CentreLine track(stadium(400, 35), 12, 8);
  // A straight has to give exactly infinity, not just a large radius.
  EXPECT_TRUE(std::isinf(track.radiusAt((track.pointDistance(11) + track.pointDistance(12)) / 2)));
  EXPECT_NEAR(track.radiusAt(track.pointDistance(6)), 35, 3);
}

TEST(TrackCentreLine, DistanceOfFindsTheNearestPlaceOnTheLap) {
  const CentreLine line(stadium(400, 35, 5), 12, 8);
  for (float d = 0.5f; d < line.lapLength(); d += 23.9f) {
    const content::Pose p = line.poseAt(d);
    for (float across : {0.0f, -5.0f, 5.0f}) {
      // The probe moves 5 m sideways and 1 m up along the road's own axes. The bends have a 35 m
      // radius, so the nearest place on the line is still d.
      const float found = line.distanceOf(p.position + p.right * across + p.up * 1.0f);
      // Uses separation and not a plain difference, because near the start line a found distance
      // just under the lap is still close to a d just above 0.
      EXPECT_LT(line.separation(found, d), 0.1f) << d << " across " << across;
    }
  }
  EXPECT_LT(line.distanceOf(line.poseAt(line.lapLength() - 0.02f).position), line.lapLength());
}

// Fills in the rest of a plan around the points. Four grid slots instead of the default 12 keep
// the start grid short, so it fits on the straights used here.
TrackPlan planOf(std::vector<ControlPoint> points, float width = 12) {
  TrackPlan s;
  s.name = "synthetic";
  s.roadWidth = width;
  s.gridSlots = 4;
  s.points = std::move(points);
  return s;
}

TEST(TrackValidation, FindsEachKindOfProblem) {
  auto steep = stadium(400, 35);
  steep[1].elevation = 40;  // 40 m over 175 m
  auto crowded = stadium(400, 35);
  // Squeezing x also sharpens the half circles to well under 25 m, so this plan has tight bends
  // too, yet the closeness of the straights is expected as the first problem.
  for (auto& p : crowded) p.x *= 0.3f;  // the straights 21 m apart
  struct Case {
    const char* name;
    TrackPlan plan;
    const char* field;    // of the first problem
    const char* message;  // part of it
  };
  // Numbers behind two of the cases: a circle of 60 m radius has a lap of about 377 m, under the
  // 500 m minimum. One of 90 m gives about 565 m, long enough, so the bent start grid becomes the
  // first complaint.
  const Case cases[] = {
      {"short lap", planOf(circle(60, 12)), "/points", "the lap is"},
      {"tight bend", planOf(stadium(400, 18)), "/points/", "tighter than 25.0 m"},
      {"steep", planOf(steep), "/points/", "steeper than 12%"},
      {"crowded", planOf(crowded, 12), "/points/", "comes within"},
      {"grid on a bend", planOf(circle(90, 12)), "/points/0", "start grid"},
  };
  const content::TrackLimits limits{500, 6000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = content::problems(content::build(c.plan), limits);
    ASSERT_FALSE(found.empty());
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // The fields ending in a slash accept any point number.
    EXPECT_EQ(found.front().field.rfind(c.field, 0), 0u) << found.front().field;
    EXPECT_NE(found.front().message.find(c.message), std::string::npos) << found.front().message;
  }
  // A sound track has to give no problems under the same limits, or the checks could pass by
  // complaining about everything.
  EXPECT_TRUE(content::problems(content::build(planOf(stadium(600, 40))), limits).empty());
}

TEST(TrackValidation, TheClosestApproachIsTheOneEveryPairGives) {
  auto steep = stadium(400, 35);
  steep[1].elevation = 40;
  auto crowded = stadium(400, 35);
  for (auto& p : crowded) p.x *= 0.3f;
  // A loop whose far half comes back across its near half.
  const std::vector<ControlPoint> crossing = {{0, 0, 0},     {0, 200, 4},    {150, -350, 0},
                                              {300, 200, 4}, {300, -200, 0}, {150, 350, 8},
                                              {0, -200, 0}};
  // A figure of eight: the lap crosses itself at the origin.
  std::vector<ControlPoint> eight;
  // At i = 0 and i = 12 both sines are 0, so the lap passes through the origin twice, half a lap
  // apart.
  for (int i = 0; i < 24; ++i) {
    const float a = 2 * platform::kPi * i / 24;
    eight.push_back({300 * std::sin(a), 150 * std::sin(2 * a), 0});
  }
  // A hairpin: the two legs are near in space and the bend between them is short.
  const std::vector<ControlPoint> hairpin = {{0, 0, 0},    {0, 300, 0},   {20, 330, 0},
                                             {40, 300, 0}, {40, -300, 0}, {20, -330, 0},
                                             {0, -300, 0}};
  struct Case {
    const char* name;
    TrackPlan plan;
  };
  const Case cases[] = {
      {"short lap", planOf(circle(60, 12))},
      {"tight bend", planOf(stadium(400, 18))},
      {"steep", planOf(steep)},
      {"crowded", planOf(crowded, 12)},
      {"grid on a bend", planOf(circle(90, 12))},
      {"good stadium", planOf(stadium(600, 40))},
      {"crossing", planOf(crossing, 10)},
      {"figure of eight", planOf(eight)},
      {"hairpin", planOf(hairpin, 10)},
      {"mirrored stadium", planOf(mirrored(stadium(300, 30, 5)))},
  };
  // Counts the combinations in which a close pair exists, for the check at the end.
  int found = 0;
  for (const Case& c : cases) {
    const content::TrackGeometry t = content::build(c.plan);
    // Wider clearances find a pair on the good tracks too; none finds nothing (no clearance).
    for (float widths : {0.0f, 1.0f, 2.0f, 4.0f, 9.0f}) {
      SCOPED_TRACE(std::string(c.name) + ", clearance of " + std::to_string(widths) + " widths");
      // The fifth limit is the clearance in road widths, so on a 12 m road 9 widths ask for 108 m
      // between parts of the lap.
      const content::TrackLimits limits{500, 6000, 25, 0.12f, widths};
      bool pair = false;
      EXPECT_TRUE(content_test::sameClosestApproach(t, limits, pair));
      // With no pair there is nothing for the validation to report, so only the comparison above
      // counts for this combination.
      if (!pair) continue;
      ++found;
      const auto problems = content::problems(t, limits);
      // Searches the whole list, since several of these tracks have other problems that may come
      // before the closeness.
      const bool reported = std::any_of(problems.begin(), problems.end(), [](const auto& p) {
        return p.message.find("comes within") != std::string::npos;
      });
      EXPECT_TRUE(reported);
    }
  }
  // There are 50 combinations, and the 10 with no clearance find nothing. Requiring 15 of the
  // others keeps the test from passing just because every pair was skipped.
  EXPECT_GE(found, 15);
}

}  // namespace

TEST(TrackGeometry, BarriersStandAsHighAsThePlanSays) {
  // The default height and a different one, so a builder that ignored the plan's value would fail
  // on the second.
  for (float height : {1.2f, 2.5f}) {
    TrackPlan plan;
    plan.name = "Stadium";
    plan.roadWidth = 12;
    plan.barrierHeight = height;
    plan.points = stadium();
    const content::TrackGeometry t = content::build(plan);
    // The straight at z = 0 is flat at height 0: its barrier tops are the kerb plus the height.
    float top = -INFINITY;
    // Starts from minus infinity, so if no vertex lies within 5 m of z = 0 the check below fails
    // instead of comparing with a made-up height. For 1.2 the expected top is 1.28.
    for (const Vec3& v : t.leftBarrier.vertices)
      if (std::fabs(v.z) < 5) top = std::max(top, v.y);
    EXPECT_NEAR(top, 0.08f + height, 0.02f) << height;
  }
}
