// Pictures registered as makers are made on their first lookup, once, and never stand in the way
// of a picture added by name.

#include <gtest/gtest.h>

#include "platform/render/texture_library.h"

using platform::Picture;
using platform::TextureLibrary;

namespace {

Picture square(int size, uint8_t shade) {
  Picture p;
  p.width = p.height = size;
  p.pixels.assign(static_cast<size_t>(size * size * 4), shade);
  return p;
}

}  // namespace

TEST(TextureLibrary, AMakerRunsOnTheFirstLookupOnly) {
  TextureLibrary lib;
  int made = 0;
  lib.addMaker("dial", [&] {
    ++made;
    return square(4, 200);
  });
  EXPECT_TRUE(lib.contains("dial"));
  EXPECT_EQ(lib.names(), std::vector<std::string>{"dial"});
  EXPECT_EQ(made, 0) << "asking whether it is there makes nothing";

  platform::SharedPicture first = lib.find("dial");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 4);
  EXPECT_EQ(first->pixels[0], 200);
  EXPECT_EQ(lib.find("dial"), first);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(lib.find("other"), nullptr);
  EXPECT_FALSE(lib.contains("other"));
}

TEST(TextureLibrary, AMakerThatFailsLeavesTheNameAbsent) {
  TextureLibrary lib;
  int tries = 0;
  lib.addMaker("map", [&]() -> std::optional<Picture> {
    ++tries;
    return std::nullopt;
  });
  EXPECT_EQ(lib.find("map"), nullptr);
  EXPECT_EQ(lib.find("map"), nullptr);
  EXPECT_EQ(tries, 1) << "a failed maker is not run again";
  EXPECT_FALSE(lib.contains("map"));
}

TEST(TextureLibrary, APictureAddedByNameWinsOverAMaker) {
  TextureLibrary lib;
  int made = 0;
  auto maker = [&] {
    ++made;
    return square(2, 10);
  };

  // Added after the maker: the maker is dropped.
  lib.addMaker("a", maker);
  lib.add("a", square(8, 99));
  EXPECT_EQ(lib.find("a")->width, 8);

  // A maker for a name that is already there is ignored.
  lib.add("b", square(8, 99));
  lib.addMaker("b", maker);
  EXPECT_EQ(lib.find("b")->width, 8);
  EXPECT_EQ(made, 0);

  // A made picture replaced by name keeps versions rising, as any replaced picture does.
  lib.addMaker("c", maker);
  const uint64_t madeVersion = lib.find("c")->version;
  EXPECT_GT(lib.add("c", square(8, 99))->version, madeVersion);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(lib.names(), (std::vector<std::string>{"a", "b", "c"}));
}
