/*
 * Checks that a composed store key is the bike's name followed directly by one or two decimal
 * numbers, so that a name ending in 1 with the numbers 1 and 3 ends in 113.
 */
#include <gtest/gtest.h>

#include "shared/SettingsKeys.h"

namespace {

TEST(SettingsKeys, ComposedKeysAppendDecimalNumbersWithoutSeparators) {
  struct Case {
    const char* bike;
    int m, v;
    const char* selection;
    const char* ownership;
  };
  const Case cases[] = {
      {"suzuki-1", 1, 3, "suzuki-11", "suzuki-113"},
      {"kawasaki-1", 0, 1, "kawasaki-10", "kawasaki-101"},
      {"Aprilia-2", 1, 12, "Aprilia-21", "Aprilia-2112"},  // no padding, no separator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keys::composed(c.bike, c.m), c.selection);
    EXPECT_EQ(keys::composed(c.bike, c.m, c.v), c.ownership);
  }
}

}  // namespace
