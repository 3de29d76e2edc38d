// The UI's pictures: every sprite the content names exists, stretchable ones can stretch, and
// each level has a minimap with its track on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "content/json_document.h"
#include "content/ui_pictures.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/texture_library.h"

namespace fs = std::filesystem;
using platform::TextureLibrary;

namespace {

// Sprite names written in content: Image and SpriteRenderer sprites, and the place badges the
// position displays switch between.
void collectSprites(const nlohmann::json& j, std::set<std::string>& out) {
  // Walks the document depth first and gathers names in a set, so a sprite used many times is
  // checked once. An empty sprite name is skipped, as it names no picture.
  if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      if (k == "sprite" && v.is_string() && !v.get<std::string>().empty()) out.insert(v);
      if ((k == "positionimage" || k == "positionSprites") && v.is_array())
        for (const auto& s : v) out.insert(s.get<std::string>());
      collectSprites(v, out);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) collectSprites(v, out);
  }
}

// Each test gets its own engine, and with it a texture library filled from the real content
// directory.
class UiPictures : public ::testing::Test {
 protected:
  void SetUp() override { content::addUiPictures(lib(), KESTROVA_CONTENT_DIR); }
  TextureLibrary& lib() { return TextureLibrary::of(engine); }
  platform::Engine engine;
};

TEST_F(UiPictures, EverySpriteTheContentNamesExists) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(KESTROVA_CONTENT_DIR))
    if (e.path().extension() == ".json") {
      auto doc = content::JsonDocument::load(e.path(), e.path().filename().string());
      collectSprites(doc.root(), names);
    }
  // The place badges are added by name, so all eight are checked even if no content file lists
  // them.
  for (int place = 1; place <= 8; ++place) names.insert("place" + std::to_string(place));
  // A walk that read no files or missed the keys would leave the loop below with nothing to fail
  // on; this minimum rules that out.
  ASSERT_GT(names.size(), 30u);
  for (const std::string& n : names) EXPECT_TRUE(lib().find(n)) << n;
}

TEST_F(UiPictures, StretchingPicturesKeepTheirCornersInsideThePicture) {
  for (const char* n : {"button", "button-blue", "pad", "panel", "row", "caption", "board-2",
                        "board-5", "board-7", "fuel-fill", "slider-track", "slider-fill"}) {
    SCOPED_TRACE(n);
    platform::SharedPicture p = lib().find(n);
    ASSERT_TRUE(p);
    EXPECT_GT(p->border, 0);
    // The border is taken from both sides, so something has to remain between them to stretch. On
    // a picture 20 by 16 a border of 7 passes (14 < 16) and one of 8 fails.
    EXPECT_LT(2 * p->border, std::min(p->width, p->height));
    // Four bytes per pixel. The cast comes first so the product is worked out in size_t.
    EXPECT_EQ(p->pixels.size(), static_cast<size_t>(p->width) * p->height * 4);
  }
}

// The track line is white and opaque; the tile behind it is translucent navy.
TEST_F(UiPictures, EachLevelHasAMapWithItsTrackDrawn) {
  for (int level = 1; level <= content::kMapLevels; ++level) {
    SCOPED_TRACE(level);
    platform::SharedPicture p = lib().find("map-level" + std::to_string(level));
    ASSERT_TRUE(p);
    // Counts pixels with high red, green and alpha. The navy tile fails on its colour and its
    // alpha, so it is not counted.
    size_t line = 0;
    for (size_t i = 0; i < p->pixels.size(); i += 4)
      if (p->pixels[i] > 240 && p->pixels[i + 1] > 240 && p->pixels[i + 3] > 240) ++line;
    const size_t total = p->pixels.size() / 4;
    // The line has to cover between 2% and 25% of the picture: less means hardly any track was
    // drawn, more means it fills the tile. For 256 by 256 pixels that is between 1310 and 16384.
    EXPECT_GT(line, total / 50);
    EXPECT_LT(line, total / 4);
  }
}

TEST(UiPicturesSetUp, AMissingTrackCostsItsMapOnlyAndPicturesComeOncePerEngine) {
  const fs::path root = fs::temp_directory_path() / "kestrova_ui_pictures_test";
  // The directory name is fixed, so leftovers of an interrupted run have to go first, or an old
  // track file could change the result.
  fs::remove_all(root);
  fs::create_directories(root / "tracks");
  {
    // Level 3 has a broken file and the other levels have none, so both kinds of failure are
    // covered. The inner braces close the stream before the pictures are set up.
    std::ofstream bad(root / "tracks/level03.json");
    bad << "{ not json";
  }
  platform::Engine engine;
  // Must exist before the pictures are set up and looked up, so that it can count what they log.
  platform::LogCapture log;
  content::ensureUiPictures(engine, root);
  TextureLibrary& lib = TextureLibrary::of(engine);
  EXPECT_EQ(log.count("no minimap for level"), 0u) << "nothing is made before it is asked for";
  EXPECT_TRUE(lib.find("button"));
  for (int level = 1; level <= content::kMapLevels; ++level)
    EXPECT_FALSE(lib.find("map-level" + std::to_string(level)));
  // One log line for each failed map, whether its file is missing or malformed, while the button
  // above is still found.
  EXPECT_EQ(log.count("no minimap for level"), 10u);
  const uint64_t version = lib.find("button")->version;
  content::ensureUiPictures(engine, root);
  // The second call has to leave the existing pictures alone; a button made again would be
  // expected to carry a new version.
  EXPECT_EQ(lib.find("button")->version, version);
  fs::remove_all(root);
}

}  // namespace
