// The race layout of a track: waypoints, brake zones, start grid, finish slots, intro cameras
// and placing things along the lap.

#include <gtest/gtest.h>

#include <cmath>

#include "content/track/brake_zones.h"
#include "content/track/centre_line.h"
#include "content/track/intro_cameras.h"
#include "content/track/placement.h"
#include "content/track/road_profile.h"
#include "content/track/start_area.h"
#include "content/track/track_plan.h"
#include "content/track/waypoints.h"

using content::CentreLine;
using content::ControlPoint;
using content::Pose;
using platform::Vec3;

namespace {

constexpr float kWidth = 12;

// Two 400 m straights joined by 35 m hairpins, clockwise seen from above; the start line is
// halfway up the left straight. Points 2..10 are the first hairpin, 13..21 the second.
std::vector<ControlPoint> stadium(float sign = 1) {
  // The bend radius is 35 and the bend centres lie 200 up and down from the middle, which makes
  // each straight 400 long.
  const float r = 35, h = 200;
  std::vector<ControlPoint> p{{-r, 0, 0}, {-r, h - 25, 0}};
  for (int i = 0; i <= 8; ++i) {
    // The angle falls from 180 to 0 degrees in nine points: (-35, 200) first, (0, 235) at the top,
    // (35, 200) last. With the two points already in the list, they take indices 2 to 10.
    const float a = platform::kPi * (1 - i / 8.0f);
    p.push_back({r * std::cos(a), h + r * std::sin(a), 0});
  }
  p.push_back({r, h - 25, 0});
  p.push_back({r, -h + 25, 0});
  for (int i = 0; i <= 8; ++i) {
    // Goes on from 0 to -180 degrees, from (35, -200) through (0, -235) to (-35, -200). The
    // fixture finds the hairpins by point index, so adding a point before them shifts its numbers.
    const float a = -platform::kPi * i / 8.0f;
    p.push_back({r * std::cos(a), -h + r * std::sin(a), 0});
  }
  p.push_back({-r, -h + 25, 0});
  for (ControlPoint& c : p) c.x *= sign;  // -1: every bend turns left
  return p;
}

// Has 24 points 15 degrees apart, clockwise from the left side like the stadium. The bend is the
// same everywhere, so there is no straight on it.
std::vector<ControlPoint> circle(float radius) {
  std::vector<ControlPoint> p;
  for (int i = 0; i < 24; ++i) {
    const float a = 2 * platform::kPi * i / 24;
    p.push_back({-radius * std::cos(a), radius * std::sin(a), 0});
  }
  return p;
}

// Signed distance to the right of the centre line.
float across(const CentreLine& line, Vec3 p) {
  // Finds the nearest place on the lap, then measures along that pose's right vector: positive is
  // right, negative is left, and a height difference hardly counts.
  const Pose c = line.poseAt(line.distanceOf(p));
  return platform::dot(p - c.position, c.right);
}

class TrackLayout : public ::testing::Test {
 protected:
  CentreLine line{stadium(), kWidth, 8};
  // Takes the first and last point index of each hairpin in stadium(), so it must change together
  // with that list.
  float hairpinStart(int which) const { return line.pointDistance(which == 0 ? 2 : 13); }
  float hairpinEnd(int which) const { return line.pointDistance(which == 0 ? 10 : 21); }
};

TEST_F(TrackLayout, WaypointsAreEvenlySpacedAroundTheWholeLap) {
  for (float spacing : {13.0f, 25.0f, 40.0f}) {
    SCOPED_TRACE(spacing);
    const auto w = content::placeWaypoints(line, spacing);
    // The count is rounded to a whole number and the gaps adapt to it. A lap of 1030 m at a
    // spacing of 40 gives 25.75, so 26 waypoints about 39.6 m apart.
    ASSERT_EQ(w.size(), static_cast<size_t>(std::lround(line.lapLength() / spacing)));
    EXPECT_EQ(w[0].distance, 0);
    EXPECT_LT(platform::distance(w[0].position, line.poseAt(0).position), 1e-3f);
    for (size_t i = 0; i < w.size(); ++i) {
      const content::Waypoint& next = w[(i + 1) % w.size()];  // the last gap closes the lap
      const float gap = platform::distance(w[i].position, next.position);
      // The slack covers that rounding, and also the bends, where the straight distance between
      // two waypoints is shorter than the road between them.
      EXPECT_NEAR(gap, spacing, spacing * 0.15f) << "after waypoint " << i;
      // The last waypoint is followed by the first, whose distance is 0, so the rising order is
      // not checked there.
      if (i + 1 < w.size()) {
        EXPECT_GT(next.distance, w[i].distance);
      }
    }
  }
}

TEST_F(TrackLayout, BrakeZonesRunFromWhereAFlatOutBikeMustSlowToEachHairpinToItsApex) {
  const auto zones = content::findBrakeZones(line);
  ASSERT_EQ(zones.size(), 2u);
  const float lap = line.lapLength();
  auto inZone = [&](float d) {
    for (const auto& z : zones)
      if (z.contains(d, lap)) return true;
    return false;
  };
  // A bike arriving flat out needs this much road to slow to a 35 m hairpin's speed.
  const content::BrakeZoneRules rules;
  const float target = content::brakeZoneTargetSpeed(35) / 2.7f;
  // Braking distance from v² - u² = 2as. Slowing from 50 to 10 at a rate of 8, for example, takes
  // (2500 - 100) / 16 = 150.
  const float lead =
      (rules.approachSpeed * rules.approachSpeed - target * target) / (2 * rules.slowing);
  // The computed braking distance has to exceed the fixed lead in the rules. Otherwise the cases
  // below could not tell which of the two sets the start of a zone.
  ASSERT_GT(lead, rules.lead);
  struct Case {
    const char* where;
    float distance;
    bool braking;
  };
  const Case cases[] = {
      {"before the first hairpin's braking", hairpinStart(0) - lead - 20, false},
      {"braking for the first hairpin", hairpinStart(0) - lead + 15, true},
      {"30 m before the first hairpin", hairpinStart(0) - 30, true},
      {"entering the first hairpin", hairpinStart(0) + 5, true},
      {"leaving the first hairpin", hairpinEnd(0) + 10, false},
      {"on the straight after it", hairpinEnd(0) + 60, false},
      {"before the second hairpin's braking", hairpinStart(1) - lead - 20, false},
      {"braking for the second hairpin", hairpinStart(1) - lead + 15, true},
      {"30 m before the second hairpin", hairpinStart(1) - 30, true},
      {"leaving the second hairpin", hairpinEnd(1) + 10, false},
  };
  // Some case distances can fall before the lap's start, as the first hairpin begins only about
  // 200 m after the line, so each is wrapped into the lap first.
  for (const Case& c : cases) EXPECT_EQ(inZone(line.wrap(c.distance)), c.braking) << c.where;

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const content::BrakeZone& z = zones[i];
    // Wrapping matters when the zone begins before the start line. On a lap of 1020 m, a hairpin
    // at 200 with a zone from 980 gives -780, which wraps to 240 m.
    const float early = line.wrap(hairpinStart(i) - z.start);  // how far before the hairpin
    EXPECT_GE(early, lead - 15);
    EXPECT_LE(early, lead + 20);
    EXPECT_GT(z.apex, hairpinStart(i));
    EXPECT_LT(z.apex, hairpinEnd(i));
    EXPECT_LT(line.radiusAt(z.apex), 70);
    // A zone ends at its apex, not at the end of the bend, so its length is the wrapped distance
    // from start to apex.
    EXPECT_NEAR(z.length, line.wrap(z.apex - z.start), 1e-2);
    EXPECT_EQ(z.width, kWidth);
    EXPECT_LT(z.minRadius, 70);
    // Exact equality is intended: the stored speed must come from this function and from the
    // zone's own smallest radius.
    EXPECT_EQ(z.targetSpeed, content::brakeZoneTargetSpeed(z.minRadius));
    const Pose mid = line.poseAt(z.start + z.length / 2);
    EXPECT_LT(platform::distance(z.centre, mid.position), 1e-3f);
    EXPECT_NEAR(z.headingDegrees, mid.headingDegrees(), 1e-3);
  }
}

TEST_F(TrackLayout, ABrakeZoneIsLaidAsShortPiecesAlongTheRoadWithGapsBetween) {
  const auto zones = content::findBrakeZones(line);
  ASSERT_FALSE(zones.empty());
  const content::BrakeZone& z = zones[0];
  struct Case {
    float maxLength, gap;
  };
  // Covers two ordinary piece lengths, a length greater than the whole zone, which must give a
  // single piece, and pieces that touch without a gap.
  for (Case c : {Case{30, 4}, Case{50, 4}, Case{1000, 4}, Case{30, 0}}) {
    SCOPED_TRACE(c.maxLength);
    const auto pieces = content::brakeZonePieces(z, line, c.maxLength, c.gap);
    ASSERT_FALSE(pieces.empty());
    // n pieces have n - 1 gaps, so n is the smallest count for which n × maxLength + (n - 1) × gap
    // covers the zone. For 100 m with pieces of 30 and gaps of 4, three reach only 98, and 104 /
    // 34 rounds up to 4.
    EXPECT_EQ(pieces.size(),
              static_cast<size_t>(std::ceil((z.length + c.gap) / (c.maxLength + c.gap))));
    EXPECT_NEAR(pieces.front().start, z.start, 1e-3);
    // With the check above, this pins both ends: the gaps lie between pieces and never shorten the
    // zone.
    EXPECT_NEAR(line.wrap(pieces.back().start + pieces.back().length), z.apex, 1e-2);
    for (size_t k = 0; k < pieces.size(); ++k) {
      const content::BrakeZonePiece& p = pieces[k];
      EXPECT_LE(p.length, c.maxLength + 1e-3f);
      EXPECT_GT(p.length, 0);
      if (k > 0) {
        // Never two at once: a bike leaves one piece before it reaches the next.
        EXPECT_NEAR(line.separation(pieces[k - 1].start + pieces[k - 1].length, p.start), c.gap,
                    1e-2);
      }
      const Pose mid = line.poseAt(p.start + p.length / 2);
      EXPECT_LT(platform::distance(p.centre, mid.position), 1e-3f);
      EXPECT_NEAR(p.headingDegrees, mid.headingDegrees(), 1e-3);
    }
  }
  // In the hairpin itself a short straight piece keeps to the road: its ends lie within the road.
  for (const auto& p : content::brakeZonePieces(z, line)) {
    // Turns the heading into a direction: 0 degrees points along +z and 90 degrees along +x.
    const Vec3 dir{std::sin(p.headingDegrees * platform::kDegToRad), 0,
                   std::cos(p.headingDegrees * platform::kDegToRad)};
    // Half a length either way from the centre gives the two ends. Each must stay within 8 m of
    // the centre line, which is half the 12 m road plus 2 m.
    for (float end : {-0.5f, 0.5f})
      EXPECT_LT(std::fabs(across(line, p.centre + dir * (end * p.length))), kWidth / 2 + 2)
          << "piece from " << p.start;
  }
  // Zero length is a case of its own. The count formula above would still give one piece for it,
  // since 4 / 34 rounds up to 1.
  content::BrakeZone empty = z;
  empty.length = 0;
  EXPECT_TRUE(content::brakeZonePieces(empty, line).empty());
}

// A radius of 300 is too wide to need braking. A radius of 60 is tight, but it bends all the way
// round, so no fast stretch leads into it.
TEST(TrackBrakeZones, NoneWithoutATightBendOrWithoutAPlaceToBrakeFrom) {
  EXPECT_TRUE(content::findBrakeZones(CentreLine(circle(300), kWidth, 8)).empty());
  EXPECT_TRUE(content::findBrakeZones(CentreLine(circle(60), kWidth, 8)).empty());
}

TEST_F(TrackLayout, GridSlotsStandBehindTheLineInsideTheRoad) {
  const auto grid = content::startGrid(line, 12);
  ASSERT_EQ(grid.size(), 12u);
  const float lap = line.lapLength();
  float lastBehind = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    SCOPED_TRACE(i);
    const Pose& s = grid[i];
    // Slots lie at the end of the lap, so the distance still to go is how far behind the line they
    // stand. A slot just past the line would give almost a whole lap and fail the upper bound.
    const float behind = lap - line.distanceOf(s.position);
    EXPECT_GT(behind, 1);
    EXPECT_LE(behind, content::gridLength(12) + 0.5f);
    EXPECT_GE(behind, lastBehind - 0.5f) << "slots fill from the line backwards";
    lastBehind = behind;
    EXPECT_GT(platform::dot(s.forward, line.poseAt(s.distance).forward), 0.9999f);
    const float side = across(line, s.position);
    EXPECT_LT(std::fabs(side) + 1, kWidth / 2) << "inside the road with room for the bike";
    EXPECT_GT(std::fabs(side), 1) << "in a column, not on the centre line";
    if (i > 0) {
      // Sides are signed, so the product is negative only when two slots in a row stand on
      // opposite sides of the centre line.
      EXPECT_LT(side * across(line, grid[i - 1].position), 0) << "columns alternate";
    }
    for (size_t j = 0; j < i; ++j)
      EXPECT_GT(platform::distance(s.position, grid[j].position), 3) << "overlaps slot " << j;
  }
  // Strict, unlike the check in the loop with its half-metre slack, which would also accept the
  // first two slots side by side.
  EXPECT_LT(lap - line.distanceOf(grid[0].position), lap - line.distanceOf(grid[1].position))
      << "the columns are staggered";
}

TEST(TrackGrid, PoleIsOnTheInsideOfTheFirstBend) {
  for (float sign : {1.0f, -1.0f}) {
    const CentreLine line(stadium(sign), kWidth, 8);
    const Pose pole = content::startGrid(line, 4)[0];
    // In the mirrored track the first bend turns left and the inside is negative. Multiplying by
    // the sign makes the inside positive in both cases.
    EXPECT_GT(across(line, pole.position) * sign, 0) << (sign > 0 ? "right" : "left") << " bend";
  }
}

TEST_F(TrackLayout, FinishSlotsParkOnTheRightVergeAfterTheLine) {
  const auto slots = content::finishSlots(line, 12);
  ASSERT_EQ(slots.size(), 12u);
  for (size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(i);
    const float d = line.distanceOf(slots[i].position);
    EXPECT_GT(d, 5);
    // A slot placed before the line would have a distance close to a full lap, so this bound
    // rejects it.
    EXPECT_LE(d, content::finishLength(12) + 0.5f);
    // Half a metre is allowed on each side of the slot's centre, so both edges of a parked bike
    // are checked, one against the kerb and the other against the barrier.
    const float side = across(line, slots[i].position);
    EXPECT_GT(side - 0.5f, kWidth / 2 + content::road_profile::kKerbWidth) << "off the road";
    EXPECT_LT(side + 0.5f, content::road_profile::barrierOffset(kWidth)) << "clear of the wall";
    EXPECT_GT(platform::dot(slots[i].forward, line.poseAt(d).forward), 0.9999f);
    for (size_t j = 0; j < i; ++j)
      EXPECT_GT(platform::distance(slots[i].position, slots[j].position), 3);
  }
}

TEST_F(TrackLayout, IntroCamerasLookAtTheGridFromDifferentHeights) {
  const auto grid = content::startGrid(line, 12);
  const auto views = content::introCameras(line, grid);
  ASSERT_EQ(views.size(), 4u);
  Vec3 centre;
  for (const Pose& p : grid) centre += p.position;
  // The divisor is the number of slots asked for above and has to change with it.
  centre = centre / 12.0f;
  std::vector<float> heights;
  int ahead = 0, behind = 0;
  for (const content::CameraView& v : views) {
    EXPECT_LT(platform::distance(v.target, centre), 2);
    // A view stores both a rotation and a target, so the two must agree on where the camera looks.
    EXPECT_LT(platform::angleBetween(v.rotation * Vec3::forward(), v.target - v.position), 0.5f);
    EXPECT_GT(platform::distance(v.position, centre), 8) << "far enough to frame the grid";
    // Height above the nearest point of the road rather than world height, so a sloping lap does
    // not distort it.
    const float height = v.position.y - line.poseAt(line.distanceOf(v.position)).position.y;
    EXPECT_GE(height, 1);
    for (float h : heights) EXPECT_GT(std::fabs(h - height), 1);
    heights.push_back(height);
    const float along = platform::dot(v.position - centre, grid[0].forward);
    // A camera within 10 m ahead of or behind the grid's centre, such as one at its side, counts
    // for neither. At least one must be clearly in front and one clearly behind.
    ahead += along > 10;
    behind += along < -10;
  }
  EXPECT_GE(ahead, 1);
  EXPECT_GE(behind, 1);
}

TEST_F(TrackLayout, SpreadAlongSpacesPosesEvenlyAndOffsetsThem) {
  const float lap = line.lapLength();
  struct Case {
    int count;
    float from, to, across;
    std::vector<float> distances;
  };
  // Both ends are included, so five poses over 100 m are 25 m apart. A range whose start is
  // greater than its end runs across the start line, and a single pose goes to the middle of the
  // range: 20 for 10 to 30.
  const Case cases[] = {
      {5, 100, 200, 2, {100, 125, 150, 175, 200}},
      {3, lap - 50, 50, -3, {lap - 50, 0, 50}},  // across the start line
      {1, 10, 30, 0, {20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const auto poses = content::spreadAlong(line, c.count, c.from, c.to, c.across);
    ASSERT_EQ(poses.size(), c.distances.size());
    for (size_t i = 0; i < poses.size(); ++i) {
      // The separation is taken along the lap, so a pose that reports almost a full lap still
      // matches an expected distance of 0.
      EXPECT_LT(line.separation(poses[i].distance, c.distances[i]), 0.01f);
      EXPECT_NEAR(across(line, poses[i].position), c.across, 0.05);
    }
  }
}

}  // namespace
