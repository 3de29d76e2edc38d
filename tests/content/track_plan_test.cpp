// Reading track files: what a good one gives, and the one-line error each bad one gets.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "content/content_error.h"
#include "content/track/track_plan.h"
#include "content/track/track_validation.h"

namespace {

// One member a line, so each case knows the line of the field it breaks.
const std::vector<std::string> kGoodLines = {
    "{",                                                                 // 1
    "  \"name\": \"Loop\",",                                             // 2
    "  \"style\": 2,",                                                   // 3
    "  \"roadWidth\": 10,",                                              // 4
    "  \"scenery\": {\"trees\": 0.7, \"seed\": 9},",                     // 5
    "  \"ramps\": [{\"distance\": 90, \"length\": 8, \"height\": 1}],",  // 6
    "  \"points\": [",                                                   // 7
    "    [0, 0, 0],",                                                    // 8
    "    [0, 200, 4, 6],",                                               // 9
    "    [150, 350, 8],",                                                // 10
    "    [300, 200, 4],",                                                // 11
    "    [300, -200, 0],",                                               // 12
    "    [150, -350, 0],",                                               // 13
    "    [0, -200, 0]",                                                  // 14
    "  ]",                                                               // 15
    "}",                                                                 // 16
};
// Lap length from 500 to 6000 m stays checked, but a minimum bend radius of 0 and a slope limit of
// 1 (100%) let the small test loop through. The clearance between parts of the lap keeps its
// default, which the crossing case below depends on.
const content::TrackLimits kLoose{500, 6000, 0, 1};

// Gives each test a directory of its own and a way to write a variant of the good file into it.
class TrackFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time in separate processes
    // from writing over each other's track.json.
    dir_ = std::filesystem::temp_directory_path() /
           ("kestrova-track-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The good file with some lines (1-based) replaced.
  std::filesystem::path write(const std::map<int, std::string>& changes) {
    // Opening truncates, so a loop over cases can reuse the one path. The stream closes when this
    // function returns, which puts the text on disk before the caller's loader opens it.
    std::ofstream out(dir_ / "track.json");
    for (size_t i = 0; i < kGoodLines.size(); ++i) {
      auto it = changes.find(static_cast<int>(i + 1));
      out << (it == changes.end() ? kGoodLines[i] : it->second) << "\n";
    }
    return dir_ / "track.json";
  }

  std::filesystem::path dir_;
};

TEST_F(TrackFile, AGoodFileGivesEveryValueAndTheDefaults) {
  // The second argument is only the name used in error reports; the data comes from the path that
  // write returns.
  const content::TrackPlan plan = content::loadTrackPlan(write({}), "square.json");
  EXPECT_EQ(plan.name, "Loop");
  EXPECT_EQ(plan.style, content::TrackStyle::forest);
  EXPECT_EQ(plan.roadWidth, 10);
  EXPECT_EQ(plan.scenery.trees, 0.7f);
  // The file gives no rocks, so the value is compared with a default-built recipe rather than a
  // number, and retuning that default does not break this test.
  EXPECT_EQ(plan.scenery.rocks, content::SceneryRecipe{}.rocks);
  EXPECT_EQ(plan.scenery.seed, 9u);
  ASSERT_EQ(plan.ramps.size(), 1u);
  EXPECT_EQ(plan.ramps[0].distance, 90);
  EXPECT_EQ(plan.ramps[0].width, 10) << "a ramp spans the road unless told otherwise";
  ASSERT_EQ(plan.points.size(), 7u);
  EXPECT_EQ(plan.points[1].z, 200);
  EXPECT_EQ(plan.points[1].elevation, 4);
  EXPECT_EQ(plan.points[1].bankDegrees, 6.0f);
  // The fourth number of a point is optional, and leaving it out has to stay distinct from a bank
  // of 0.
  EXPECT_FALSE(plan.points[0].bankDegrees.has_value());
  // None of the four values from here to the barrier height is in kGoodLines, so these are the
  // plan's defaults. A change to a default has to be made here too.
  EXPECT_EQ(plan.waypointSpacing, 25);
  EXPECT_EQ(plan.gridSlots, 12);
  EXPECT_EQ(plan.maxBankingDegrees, 8);
  EXPECT_EQ(plan.barrierHeight, 1.2f);
  EXPECT_NE(plan.source, nullptr);
  // loadTrack also checks the built geometry. The unchanged file has to pass under kLoose, or the
  // geometry cases further down would prove nothing about the lines they change.
  EXPECT_NO_THROW(content::loadTrack(write({}), "loop.json", kLoose));
}

TEST_F(TrackFile, EachBadValueIsReportedAtItsLine) {
  // The expected line is that of the field at fault, and says is a fragment of the message, so the
  // rest of the wording may change freely.
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"unknown key", {{3, "  \"style\": 2, \"colour\": 3,"}}, 3, "unknown key \"colour\""},
      {"unknown scenery key", {{5, "  \"scenery\": {\"bushes\": 1},"}}, 5, "\"bushes\""},
      {"unknown ramp key",
       {{6, "  \"ramps\": [{\"distance\": 1, \"length\": 8, \"height\": 1, \"angle\": 4}],"}},
       6,
       "\"angle\""},
      {"ramp without height",
       {{6, "  \"ramps\": [{\"distance\": 1, \"length\": 8}],"}},
       6,
       "\"height\""},
      {"too few points",
       {{10, "    [150, 350, 8]"}, {11, ""}, {12, ""}, {13, ""}, {14, ""}},
       7,
       "\"points\" needs 4"},
      {"negative width", {{4, "  \"roadWidth\": -4,"}}, 4, "\"roadWidth\" must be between"},
      {"width too big", {{4, "  \"roadWidth\": 45,"}}, 4, "\"roadWidth\""},
      {"width as text", {{4, "  \"roadWidth\": \"wide\","}}, 4, "\"roadWidth\" must be a number"},
      {"barrier too low",
       {{4, "  \"roadWidth\": 10, \"barrierHeight\": 0.2,"}},
       4,
       "\"barrierHeight\""},
      {"point not a number",
       {{10, "    [150, \"north\", 8],"}},
       10,
       "points/2 z\" must be a number"},
      {"point too short", {{10, "    [150, 350],"}}, 10, "\"points/2\" must be [x, z, elevation]"},
      {"bank too steep", {{9, "    [0, 200, 4, 40],"}}, 9, "points/1 bank"},
      {"points on top of each other", {{10, "    [0, 201, 4],"}}, 10, "within 2 m"},
      {"style out of range", {{3, "  \"style\": 3,"}}, 3, "\"style\" must be between 1 and 2"},
      {"name missing", {{2, ""}}, 1, "needs \"name\""},
      {"grid slots not whole", {{3, "  \"style\": 2, \"gridSlots\": 2.5,"}}, 3, "\"gridSlots\""},
      {"bad JSON", {{4, "  \"roadWidth\": 10"}}, 5, "bad JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      content::loadTrackPlan(write(c.changes), "tracks/bad.json");
      // Records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const content::ContentError& e) {
      // The error carries the name passed in, not the path of the temporary file.
      EXPECT_EQ(e.file(), "tracks/bad.json");
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
    }
  }
}

TEST_F(TrackFile, AGeometryProblemPointsAtTheLineOfThePointNearIt) {
  // A range of lines, because the point nearest to a geometry problem depends on the computed
  // curve and not on one field of the file.
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    int firstLine, lastLine;
    const char* says;
  };
  // The crossing case also empties the ramps, so a ramp cannot be the problem reported. The lap of
  // the good file is about 1650 m measured straight from point to point, so a ramp at 5000 m lies
  // far beyond its end.
  const Case cases[] = {
      // Points 2 and 5 swapped: the lap crosses itself.
      {"crossing centre line",
       {{10, "    [150, -350, 0],"}, {13, "    [150, 350, 8],"}, {6, "  \"ramps\": [],"}},
       8,
       14,
       "comes within"},
      {"ramp past the end of the lap",
       {{6, "  \"ramps\": [{\"distance\": 5000, \"length\": 8, \"height\": 1}],"}},
       6,
       6,
       "past the end of the lap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      content::loadTrack(write(c.changes), "tracks/bad.json", kLoose);
      ADD_FAILURE() << "no error";
    } catch (const content::ContentError& e) {
      EXPECT_EQ(e.file(), "tracks/bad.json");
      EXPECT_GE(e.line(), c.firstLine) << e.what();
      EXPECT_LE(e.line(), c.lastLine) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
