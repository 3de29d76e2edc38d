/*
 * Builds navigation surfaces from small generated meshes and checks their shape through queries:
 * paths, nearest points and on-mesh tests. The expected numbers follow from the size of each mesh
 * less the erosion at its edges. The cache tests then swap surfaces on one NavMesh and compare
 * geometry hashes, to show that equal content is recognised and that a change of geometry, pose or
 * settings is not missed.
 */
#include <cmath>

#include "nav_fixture.h"
#include "platform/core/game_object.h"

namespace nav_test {
namespace {

using NavMeshBuild = NavTest;

TEST_F(NavMeshBuild, FlatSquareGivesPolygonsAndAStraightPath) {
  const Mesh square = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(square));
  EXPECT_GT(nav.polygonCount(), 0);
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.findPath({-8, 0, -8}, {8, 0, 8}, corners));
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_NEAR(corners.front().x, -8, 0.05f);
  EXPECT_NEAR(corners.back().z, 8, 0.05f);
}

TEST_F(NavMeshBuild, EdgesShrinkByTheAgentRadius) {
  const Mesh square = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(square));
  // Erosion rounds the radius up to whole cells: 0.6 m becomes 1 m at 0.5 m cells.
  EXPECT_TRUE(nav.onMesh({8.8f, 0, 0}, 0.05f));
  // The eroded edge lies at 10 - 1 = 9, so 8.8 is inside and 9.5 is half a metre out, far more
  // than the 0.05 tolerance.
  EXPECT_FALSE(nav.onMesh({9.5f, 0, 0}, 0.05f));
  EXPECT_FALSE(nav.onMesh({0, 0, 30}, 0.5f));
}

TEST_F(NavMeshBuild, LCorridorPathTurnsTheCornerAndStaysOnTheRoad) {
  ASSERT_TRUE(build(lCorridor()));
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.findPath({2, 0, 2.5f}, {27.5f, 0, 28}, corners));
  // The start, the end and at least one turn between them: a straight path would have two corners.
  EXPECT_GE(corners.size(), 3u);
  EXPECT_FALSE(nav.onMesh({15, 0, 15}, 0.5f));  // the shortcut the straight line would take
  expectPathOnMesh(corners);
}

TEST_F(NavMeshBuild, RingRoadPathFollowsTheLoop) {
  const Mesh track = ring(40, 52, 96);
  ASSERT_TRUE(build(track));
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.findPath({0, 0, -46}, {0, 0, 46}, corners));
  // Half the loop on its inside lane, far longer than the 92 m across the infield.
  EXPECT_GT(pathLength(corners), 3.1f * 40);
  // Half a loop at the 46 m radius of both ends is about 144.5 m, just under this limit of 147.2
  // m. The lower limit of 124 m is just under half a loop at the inner edge, about 125.7 m.
  EXPECT_LT(pathLength(corners), 3.2f * 46);
  for (const Vec3& c : corners) {
    EXPECT_GT(flatRadius(c), 40.0f);
    EXPECT_LT(flatRadius(c), 52.0f);
  }
  expectPathOnMesh(corners);
}

TEST_F(NavMeshBuild, LongRingIsTiled) {
  const Mesh track = ring(300, 312, 720);
  ASSERT_TRUE(build(track));
  EXPECT_GT(nav.tileCount(), 4);
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.findPath({306, 0, 0}, {-306, 0, 0}, corners));
  // 930 m, a little less than the 942 m of half a loop at the inner radius, and far more than the
  // 612 m straight across.
  EXPECT_GT(pathLength(corners), 3.1f * 300);
  expectPathOnMesh(corners);
}

TEST_F(NavMeshBuild, OffMeshStartSnapsToTheNearestPoint) {
  const Mesh square = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(square));
  Vec3 snapped;
  ASSERT_TRUE(nav.nearestPoint({-11.5f, 0.7f, 3}, snapped));
  EXPECT_NEAR(snapped.x, -9.0f, 0.2f);  // the eroded edge
  EXPECT_NEAR(snapped.z, 3, 0.05f);
  EXPECT_NEAR(snapped.y, 0, 0.2f);
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.findPath({-11.5f, 0.7f, 3}, {5, 0, 3}, corners));
  // findPath snaps its start as nearestPoint does, so the path begins on the eroded edge and not
  // at the point asked for.
  EXPECT_NEAR(corners.front().x, snapped.x, 0.01f);
  EXPECT_NEAR(corners.front().z, 3, 0.05f);
}

// The one-query form answers as onMesh and, when on the mesh, gives nearestPoint's very point.
TEST_F(NavMeshBuild, OnMeshWithThePointAgreesWithTheTwoQueries) {
  const Mesh square = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(square));
  const struct {
    Vec3 p;
    float tolerance;
  } cases[] = {{{0, 0.4f, 0}, 0.5f},      {{8.8f, 0, 0}, 0.05f}, {{9.5f, 0, 0}, 0.05f},
               {{-11.5f, 0.7f, 3}, 3.0f}, {{0, 5, 0}, 0.5f},     {{0, 0, 30}, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
    // Starts at a value that none of the cases can give, so a call that returned true without
    // writing the point would fail the comparison.
    Vec3 one{-1, -1, -1};
    const bool on = nav.onMesh(c.p, c.tolerance, one);
    ASSERT_EQ(on, nav.onMesh(c.p, c.tolerance));
    // Off the mesh there is no point to compare, so only the two yes or no answers have to agree.
    if (!on) continue;
    Vec3 two;
    ASSERT_TRUE(nav.nearestPoint(c.p, two));
    EXPECT_EQ(one, two);
  }
}

TEST_F(NavMeshBuild, NoPathToASeparateIslandOrFarOffTheMesh) {
  Mesh two;
  addRect(two, 0, 0, 10, 10);
  addRect(two, 40, 0, 50, 10);
  ASSERT_TRUE(build(two));
  std::vector<Vec3> corners;
  EXPECT_FALSE(nav.findPath({5, 0, 5}, {45, 0, 5}, corners));
  EXPECT_TRUE(corners.empty());
  // x = 25 is 15 m from either rectangle, too far for the end to snap to one of them.
  EXPECT_FALSE(nav.findPath({5, 0, 5}, {25, 0, 5}, corners));  // between the islands
  EXPECT_TRUE(nav.findPath({41, 0, 5}, {49, 0, 5}, corners));  // within one
}

TEST_F(NavMeshBuild, NothingToBuildFails) {
  Mesh empty;
  EXPECT_FALSE(nav.build({&empty}));
  EXPECT_FALSE(nav.ready());
  std::vector<Vec3> corners;
  EXPECT_FALSE(nav.findPath({0, 0, 0}, {1, 0, 0}, corners));
}

TEST_F(NavMeshBuild, SteepRampIsNotWalkable) {
  struct Case {
    float riseOver10m;
    bool walkable;
  };
  for (const Case c : {Case{3, true}, Case{12, false}}) {
    Mesh ramp = rect(0, 0, 10, 10);
    // Raises the flat square in proportion to x: a rise of 3 m over 10 m slopes about 17 degrees,
    // one of 12 m about 50 degrees. With the whole ramp too steep nothing walkable is left, and
    // the build fails.
    for (Vec3& v : ramp.vertices) v.y = v.x / 10 * c.riseOver10m;
    ASSERT_EQ(nav.build({&ramp}), c.walkable) << c.riseOver10m;
  }
}

using NavMeshCache = NavTest;

TEST_F(NavMeshCache, SameInputIsCachedAndADifferentOneRebuilds) {
  const Mesh square = rect(-10, -10, 10, 10);
  const Mesh track = ring(40, 52, 96);
  ASSERT_TRUE(build(square));
  // This flag is about the memory cache only, so it stays false even if an earlier run of the
  // tests left this square on disk.
  EXPECT_FALSE(nav.lastBuildCached());
  const int squarePolys = nav.polygonCount();
  const uint64_t v = nav.version();

  ASSERT_TRUE(build(track));
  EXPECT_FALSE(nav.lastBuildCached());
  EXPECT_NE(nav.polygonCount(), squarePolys);

  // A separate mesh with equal content: the cache has to recognise the geometry, not the address
  // of the object.
  const Mesh sameSquare = rect(-10, -10, 10, 10);
  ASSERT_TRUE(build(sameSquare));
  EXPECT_TRUE(nav.lastBuildCached());
  EXPECT_EQ(nav.polygonCount(), squarePolys);
  EXPECT_GT(nav.version(), v);  // agents re-plan on the swapped surface
  std::vector<Vec3> corners;
  EXPECT_TRUE(nav.findPath({-8, 0, -8}, {8, 0, 8}, corners));

  nav.clearCache();
  ASSERT_TRUE(build(square));
  // Shows that the memory cache was emptied; a surface read from disk would leave the flag false
  // as well.
  EXPECT_FALSE(nav.lastBuildCached());
}

TEST_F(NavMeshCache, HashTracksGeometryPoseAndSettings) {
  const Mesh square = rect(-10, -10, 10, 10);
  const std::string base = NavMesh::geometryHash({&square}, {}, {});

  Mesh moved = square;
  moved.vertices[0].y += 0.01f;
  NavBuildSettings wider;
  wider.agentRadius = 1.0f;
  EXPECT_NE(NavMesh::geometryHash({&moved}, {}, {}), base);
  EXPECT_NE(NavMesh::geometryHash({&square}, {}, wider), base);
  EXPECT_EQ(NavMesh::geometryHash({&square}, {}, {}), base);

  // A mesh placed by a transform hashes as its world-space copy does.
  GameObject& o = engine.world().createObject("Road");
  o.transform().setPosition({100, 0, 0});
  Mesh shifted = square;
  // Adding 100 to these whole coordinates is exact in float, so both ways of placing the mesh can
  // give identical vertices and so the same hash.
  for (Vec3& p : shifted.vertices) p.x += 100;
  EXPECT_EQ(NavMesh::geometryHash({&square}, {&o.transform()}, {}),
            NavMesh::geometryHash({&shifted}, {}, {}));
  EXPECT_NE(NavMesh::geometryHash({&square}, {&o.transform()}, {}), base);
}

}  // namespace
}  // namespace nav_test
