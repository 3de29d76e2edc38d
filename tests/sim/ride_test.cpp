/*
 * Feeds short texts to sim::parseRideScript and checks both outcomes: the parsed segments with
 * their touch flag, and the ScenarioError raised for a bad line. The second argument, "r" here, is
 * the name that begins each error message.
 */
#include <gtest/gtest.h>

#include "app/sim/ride.h"
#include "app/sim/scenario_error.h"

namespace {

TEST(RideScript, ReadsSegmentsAndMode) {
  auto s = sim::parseRideScript(
      "# warm up\nmode touch\n0.5\n6 throttle 1 steer -0.25\n2 brake boost\n", "r");
  EXPECT_TRUE(s.touch);
  ASSERT_EQ(s.segments.size(), 3u);
  EXPECT_FLOAT_EQ(s.segments[1].seconds, 6);
  EXPECT_FLOAT_EQ(s.segments[1].throttle, 1);
  EXPECT_FLOAT_EQ(s.segments[1].steer, -0.25f);
  EXPECT_TRUE(s.segments[2].brake);
  EXPECT_TRUE(s.segments[2].boost);
  EXPECT_EQ(s.segments[2].line, 5);
}

TEST(RideScript, BadLinesNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"2 throttle 1\nfast\n", "r:2: a segment starts with its length in seconds, got \"fast\""},
      {"2 throttle 1.5\n", "r:1: throttle needs a value from -1 to 1, got \"1.5\""},
      {"2 steer\n", "r:1: steer needs a value from -1 to 1"},
      {"2 jump\n", "r:1: unknown input \"jump\""},
      {"0 throttle 1\n", "r:1: a segment lasts more than 0"},
      {"2\nmode touch\n", "r:2: mode comes before the first segment"},
      {"mode fly\n", "r:1: mode is keys or touch"},
      {"# nothing\n", "r:1: the script has no segments"},
  };
  for (const Case& c : cases) {
    try {
      sim::parseRideScript(c.text, "r");
      ADD_FAILURE() << c.text;
    } catch (const sim::ScenarioError& e) {
      // rfind from position 0 can match only at the start, so this is a prefix test and the
      // message may go on after the expected part.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

}  // namespace
