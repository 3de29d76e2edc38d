// The shipped tracks: each loads and passes its checks, its meshes are sound and within the
// triangle budget, and docs/tracks.md describes them as they are.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "content/content_error.h"
#include "content/track/ramp_mesh.h"
#include "content/track/road_profile.h"
#include "content/track/track_report.h"
#include "content/track/track_validation.h"
#include "crowding_reference.h"

using content::TrackGeometry;
using platform::Mesh;
using platform::Vec3;

namespace {

const std::vector<std::string> kFiles = {"level01", "level02", "level03",  "level04",
                                         "level05", "level06", "level07",  "level08",
                                         "level09", "level10", "testtrack"};

// The test track is judged by its own limits, so tests must ask here rather than use the level
// limits for every file.
content::TrackLimits limitsFor(const std::string& file) {
  return file == "testtrack" ? content::TrackLimits{1200, 2000} : content::kLevelLimits;
}

// Built once for all tests; a failed load is reported by the test that checks loading.
const TrackGeometry* track(const std::string& file) {
  // The cache lasts for the whole test process. The map owns each track through a unique_ptr, so
  // the returned pointers stay valid as more tracks are added, and they are const because all
  // tests share them.
  static std::map<std::string, std::unique_ptr<TrackGeometry>> built;
  auto it = built.find(file);
  if (it == built.end()) {
    // Stays null if loading throws a ContentError. The null is cached too, so a broken track is
    // not loaded again and each caller must check for null before using the result.
    std::unique_ptr<TrackGeometry> t;
    try {
      // No limits are passed here. The test that checks loading applies them itself to the
      // geometry it gets back.
      t = std::make_unique<TrackGeometry>(content::build(content::loadTrackPlan(
          KESTROVA_SOURCE_DIR "/content/tracks/" + file + ".json", "tracks/" + file + ".json")));
    } catch (const content::ContentError&) {
    }
    it = built.emplace(file, std::move(t)).first;
  }
  return it->second.get();
}

TEST(TrackData, EveryTrackLoadsAndPassesItsChecks) {
  for (const std::string& file : kFiles) {
    SCOPED_TRACE(file);
    EXPECT_NO_THROW(content::loadTrack(KESTROVA_SOURCE_DIR "/content/tracks/" + file + ".json",
                                       "tracks/" + file + ".json", limitsFor(file)));
    const TrackGeometry* t = track(file);
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->lapLength(), limitsFor(file).minLapLength);
    EXPECT_LE(t->lapLength(), limitsFor(file).maxLapLength);
    // Each problem becomes its own failure, so one run lists them all with the field to correct.
    for (const auto& p : content::problems(*t, limitsFor(file)))
      ADD_FAILURE() << p.field << ": " << p.message;
  }
}

// Runs every track in three shapes with three clearances, 9 runs a track and 99 in all, and has
// sameClosestApproach judge each one.
TEST(TrackData, TheClosestApproachOfEachTrackIsTheOneEveryPairGives) {
  int found = 0;
  for (const std::string& file : kFiles) {
    const TrackGeometry* shipped = track(file);
    ASSERT_NE(shipped, nullptr) << file;
    // Each track as shipped, and squeezed across so that its parts crowd each other.
    for (float squeeze : {1.0f, 0.5f, 0.25f}) {
      content::TrackPlan plan = shipped->plan;
      // Only x shrinks, so two parts of the lap that lie 100 m apart across come to 25 m apart at
      // a squeeze of 0.25, while their distance along z stays the same.
      for (content::ControlPoint& p : plan.points) p.x *= squeeze;
      // The geometry is derived from the plan, so a squeezed plan has to be built again. The
      // unsqueezed one reuses the cached track.
      const TrackGeometry t = squeeze == 1 ? *shipped : content::build(plan);
      for (float widths : {2.0f, 8.0f, 20.0f}) {
        SCOPED_TRACE(file + " squeezed to " + std::to_string(squeeze) + ", clearance of " +
                     std::to_string(widths) + " widths");
        content::TrackLimits limits = limitsFor(file);
        limits.clearanceWidths = widths;
        bool pair = false;
        EXPECT_TRUE(content_test::sameClosestApproach(t, limits, pair));
        found += pair;
      }
    }
  }
  // At least 22 of the 99 runs must set the pair flag. Without this the test could pass with
  // hardly any run having found a pair to compare.
  EXPECT_GE(found, 2 * static_cast<int>(kFiles.size()));
}

TEST(TrackData, LevelsSplitTheStylesAndMixTheirBends) {
  // A level missing from this set is expected to be a coast track, so a new forest level must be
  // added here.
  const std::set<std::string> forest = {"level01", "level02", "level06", "level07", "level08"};
  std::set<std::string> names;
  int hairpinLevels = 0, fastLevels = 0;
  for (const std::string& file : kFiles) {
    SCOPED_TRACE(file);
    const TrackGeometry* t = track(file);
    ASSERT_NE(t, nullptr);
    const content::TrackSummary s = content::summarize(*t);
    // insert reports false when the name is already in the set, which is how a duplicate shows.
    EXPECT_TRUE(names.insert(s.name).second) << "names are distinct";
    EXPECT_GE(s.maxElevation - s.minElevation, 5) << "every track has slopes";
    EXPECT_GE(t->grid.size(), 12u);
    // The name, slope and grid checks above hold for the test track as well. The style and the
    // bend counts below are about the levels only.
    if (file == "testtrack") continue;
    EXPECT_EQ(t->plan.style,
              forest.count(file) ? content::TrackStyle::forest : content::TrackStyle::coast);
    EXPECT_GE(s.brakeZones, 1u);
    // The comparison adds 1 when true. One level can count both here and as a fast level, since
    // the two conditions do not exclude each other.
    hairpinLevels += s.minRadius < 40;
    fastLevels += s.brakeZones <= 2;
  }
  EXPECT_GE(hairpinLevels, 4);
  EXPECT_GE(fastLevels, 3);
}

TEST(TrackData, TheTestTrackHasEveryFeatureABikeTestNeeds) {
  const TrackGeometry* t = track("testtrack");
  ASSERT_NE(t, nullptr);
  const content::TrackSummary s = content::summarize(*t);
  EXPECT_LT(s.minRadius, 50) << "a tight bend";
  EXPECT_GE(s.maxGrade, 0.04f) << "a slope";
  ASSERT_EQ(t->ramps.size(), 1u);
  // A sweeper: 60 m or more of lap bending at a radius between 70 and 250 m.
  float run = 0, longest = 0;
  for (const auto& c : t->centreLine.samples()) {
    // The floor on the curvature avoids a division by zero on a straight. It gives a radius of 1e9
    // there, which lies outside the range below and so ends the run.
    const float r = 1 / std::max(std::fabs(c.smoothCurvature), 1e-9f);
    // Consecutive samples in the range add up their spacing: at 2 m a sample, 30 in a row make 60
    // m. One sample outside resets the run to zero, and a bend that spans the lap's start counts
    // as two runs.
    run = r > 70 && r < 250 ? run + t->centreLine.sampleSpacing() : 0;
    longest = std::max(longest, run);
  }
  EXPECT_GE(longest, 60);
}

// Counts rather than a yes or no, so that a failed check shows how widespread the fault is.
// badIndices and degenerate count triangles, badNormals counts vertex normals and againstNormals
// counts triangle corners.
struct MeshFaults {
  size_t badIndices = 0, degenerate = 0, badNormals = 0, againstNormals = 0;
};

MeshFaults faultsOf(const Mesh& m) {
  MeshFaults f;
  const size_t n = m.vertices.size();
  for (const Vec3& normal : m.normals) f.badNormals += std::fabs(normal.magnitude() - 1) > 1e-3f;
  // The bound skips an incomplete last triangle instead of reading past the end. The calling test
  // checks separately that the index count divides by three.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    // Must come before any vertex or normal is read, because an index past the end would read
    // outside the arrays. Such a triangle is left out of the other counts.
    if (a >= n || b >= n || c >= n) {
      ++f.badIndices;
      continue;
    }
    const Vec3 face = platform::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    // The cross product is twice the triangle's area, hence the half. The limit of 0.001 is the
    // area of a right triangle with sides of 0.1 and 0.02.
    if (face.magnitude() / 2 < 1e-3f) ++f.degenerate;
    // Each corner is compared on its own, so one reversed triangle can add three. A face without
    // area gives a dot product of 0 and counts here too.
    for (uint32_t v : {a, b, c}) f.againstNormals += platform::dot(face, m.normals[v]) <= 0;
  }
  return f;
}

TEST(TrackData, MeshesAreSoundAndWithinTheTriangleBudget) {
  for (const std::string& file : kFiles) {
    SCOPED_TRACE(file);
    const TrackGeometry* t = track(file);
    ASSERT_NE(t, nullptr);
    std::vector<std::pair<std::string, const Mesh*>> meshes = {{"road", &t->road},
                                                               {"left barrier", &t->leftBarrier},
                                                               {"right barrier", &t->rightBarrier},
                                                               {"ground", &t->ground}};
    // Ramps join the list by address, so they go through the same checks as the four long meshes.
    // A track without ramps just adds nothing.
    for (const Mesh& r : t->ramps) meshes.push_back({"ramp", &r});
    for (const auto& [what, m] : meshes) {
      SCOPED_TRACE(what);
      ASSERT_FALSE(m->empty());
      EXPECT_EQ(m->indices.size() % 3, 0u);
      EXPECT_EQ(m->normals.size(), m->vertices.size());
      EXPECT_EQ(m->colors.size(), m->vertices.size());
      // Texture coordinates are a flat list with two floats for each vertex.
      EXPECT_EQ(m->uvs.size(), 2 * m->vertices.size());
      const MeshFaults f = faultsOf(*m);
      EXPECT_EQ(f.badIndices, 0u);
      EXPECT_EQ(f.degenerate, 0u);
      EXPECT_EQ(f.badNormals, 0u);
      EXPECT_EQ(f.againstNormals, 0u) << "faces turn the way their normals point";
    }
    // 25k for a 5 km lap; shorter laps get no less.
    EXPECT_LE(t->triangleCount(), 25000 * std::max(1.0f, t->lapLength() / 5000)) << file;
  }
}

TEST(TrackData, RoadFacesUpAndTheGroundStaysBelowIt) {
  using namespace content::road_profile;
  for (const std::string& file : kFiles) {
    SCOPED_TRACE(file);
    const TrackGeometry* t = track(file);
    ASSERT_NE(t, nullptr);
    // A y of 0.95 allows the road to tilt by about 18 degrees from level.
    for (const Vec3& n : t->road.normals) ASSERT_GT(n.y, 0.95f);
    // The checks below ask the height grid, not the mesh. They hold for the mesh as well only
    // because its vertices are shown here to lie on the grid.
    for (const Vec3& v : t->ground.vertices)
      ASSERT_NEAR(t->groundGrid.heightAt(v.x, v.z), v.y, 1e-3) << "the mesh is the grid";
    const float edge = barrierOffset(t->plan.roadWidth);
    size_t above = 0;
    // Off the 2 m samples the generator used, to catch gaps between them.
    for (float d = 0.7f; d < t->lapLength(); d += 3.1f) {
      const content::Pose p = t->poseAt(d);
      for (float across : {-edge, -t->plan.roadWidth / 2, 0.0f, t->plan.roadWidth / 3, edge}) {
        const Vec3 q = p.position + p.right * across;
        // The ground must lie at least 0.1 below the road at five places across it, from barrier
        // to barrier. Hits are counted and checked once, so a bad track gives one failure instead
        // of thousands.
        above += t->groundGrid.heightAt(q.x, q.z) > q.y - 0.1f;
      }
    }
    EXPECT_EQ(above, 0u);
  }
}

TEST(TrackData, BarriersCloseTheLoopAndStayOffTheRoad) {
  using namespace content::road_profile;
  for (const std::string& file : kFiles) {
    SCOPED_TRACE(file);
    const TrackGeometry* t = track(file);
    ASSERT_NE(t, nullptr);
    for (const Mesh* m : {&t->leftBarrier, &t->rightBarrier}) {
      // A barrier cross-section is six vertices in a row, the first being the foot on the road's
      // side. The steps below rely on this order, so a changed barrier profile needs a change
      // here.
      const size_t ring = 6, n = m->vertices.size();
      ASSERT_EQ(n % ring, 0u);
      // The closing cross-section is a copy of the first, so the two are compared by position,
      // vertex by vertex.
      for (size_t k = 0; k < ring; ++k)
        EXPECT_LT(platform::distance(m->vertices[k], m->vertices[n - ring + k]), 1e-3f)
            << "the last cross-section meets the first";
      for (size_t v = 0; v < n; v += ring * 7) {  // inner foot of every 7th cross-section
        const Vec3 foot = m->vertices[v];
        const content::Pose c = t->poseAt(t->distanceOf(foot));
        // The height difference is dropped, so a foot that is merely higher or lower than the road
        // cannot pass for one that is far enough to the side.
        const Vec3 flat{foot.x - c.position.x, 0, foot.z - c.position.z};
        EXPECT_GT(flat.magnitude(), t->plan.roadWidth / 2 + kKerbWidth) << "at " << c.distance;
        EXPECT_GT(platform::dot(m->normals[v], c.position - foot), 0) << "faces the road";
      }
    }
  }
}

TEST(TrackData, RampsRiseAlongTheLapToTheirHeight) {
  for (const std::string& file : kFiles) {
    const TrackGeometry* t = track(file);
    ASSERT_NE(t, nullptr);
    for (size_t i = 0; i < t->ramps.size(); ++i) {
      SCOPED_TRACE(file + " ramp " + std::to_string(i));
      // Ramp meshes and ramp plans are matched by index, so both lists must keep the same order.
      const content::RampPlan& plan = t->plan.ramps[i];
      float highest = 0;
      for (const Vec3& v : t->ramps[i].vertices) {
        const float d = t->distanceOf(v);
        const content::Pose p = t->poseAt(d);
        // Measured along the road's own up direction from the nearest point of the lap, so the
        // slope under a ramp does not count as ramp height.
        const float height = platform::dot(v - p.position, p.up);
        highest = std::max(highest, height);
        EXPECT_LT(t->centreLine.separation(d, plan.distance + plan.length / 2),
                  plan.length / 2 + 0.5f);
        // Back-face vertices can project onto the ramp's very end or just past it. Holding the
        // distance 1 mm short of the end asks for the height while still on the ramp.
        const float end = plan.distance + plan.length - 1e-3f;  // the back face
        // Only an upper bound, since vertices at the foot of the ramp are rightly lower. The check
        // after the loop makes sure that the full height is reached.
        EXPECT_LE(height, content::rampHeightAt(t->centreLine, plan, std::min(d, end)) + 0.1f);
      }
      EXPECT_NEAR(highest, plan.height, 0.1f);
    }
  }
}

TEST(TrackData, TheDocsTableMatchesTheTracks) {
  std::ifstream in(KESTROVA_SOURCE_DIR "/docs/tracks.md");
  ASSERT_TRUE(in) << "docs/tracks.md";
  std::map<std::string, std::string> rows;
  // A row belongs to a track if the line begins with its name in the first cell. Searching
  // backwards from position 0 can match only at the start of the line, and a later row for the
  // same track replaces an earlier one.
  for (std::string line; std::getline(in, line);)
    for (const std::string& file : kFiles)
      if (line.rfind("| " + file + " |", 0) == 0) rows[file] = line;
  for (const std::string& file : kFiles) {
    const TrackGeometry* t = track(file);
    ASSERT_NE(t, nullptr);
    // For a track without a row, the lookup creates an empty string. The comparison then fails and
    // prints the row that the table needs.
    EXPECT_EQ(rows[file], content::tableRow(file, *t)) << "update docs/tracks.md";
  }
}

}  // namespace
